#pragma once
// Writing 32-bit pictures as PNG files (screenshots, atlas dumps, baked font pages).

#include <cstdint>
#include <string>

// Writes `width` × `height` pixels of 0xAARRGGBB, row by row from the top, `stride` pixels apart,
// as an 8-bit RGBA PNG, atomically. Returns "" on success, else a description of the error.
std::string KSSavePNG(const std::string& path, int width, int height, const std::uint32_t* argb, int stride);
