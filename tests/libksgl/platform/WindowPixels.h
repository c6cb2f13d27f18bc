#pragma once
// What SDL's window shows on the X display, read back through X (a window's front cannot be read through
// OpenGL everywhere). Kept apart from the tests because Xlib's macros clash with ordinary names.

#include <cstdint>
#include <vector>

// The top-left `width` × `height` pixels of the window, 0xFFRRGGBB row by row; empty (with a test failure
// added) when the window cannot be read.
std::vector<std::uint32_t> windowPixels(int width, int height);
