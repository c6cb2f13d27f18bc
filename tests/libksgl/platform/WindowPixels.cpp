/*
 * Copies the SDL window's contents out of the X server: SDL supplies the display and window, and
 * the fetched image is unpacked pixel by pixel into the result.
 */
#include "libksgl/platform/WindowPixels.h"

#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool, Status) would rename gtest's own names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<std::uint32_t> windowPixels(int width, int height) {
    std::vector<std::uint32_t> shown;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1) {
        ADD_FAILURE() << "no window information";
        return shown;
    }
    // Lets the server finish this connection's pending requests before the picture is read; False
    // leaves queued events in place.
    XSync(info.info.x11.display, False);
    XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        ADD_FAILURE() << "the window cannot be read";
        return shown;
    }
    shown.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Keeps the 24 colour bits and forces alpha to 255, so 0x00123456 and 0x80123456 both
            // read as 0xFF123456.
            shown.push_back(0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFu));
        }
    }
    XDestroyImage(image);
    return shown;
}
