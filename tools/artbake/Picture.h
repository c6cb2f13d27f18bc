#pragma once
// A picture in main memory for the art tools: 32-bit pixels 0xAARRGGBB (straight, not
// premultiplied alpha), rows from the top, no padding.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture() = default;
    // A picture of the given size, every pixel `fill`.
    Picture(int w, int h, std::uint32_t fill = 0);

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // The rectangle (x, y, w, h), which must lie inside the picture.
    Picture crop(int x, int y, int w, int h) const;
};

// Decodes a PNG file of any colour type into 0xAARRGGBB. Nothing when the file is missing or not a PNG;
// `error` (when given) then says why.
std::optional<Picture> loadPicture(const std::string& path, std::string* error = nullptr);

// Writes the picture as an 8-bit RGBA PNG, atomically. Returns "" on success, else the reason.
std::string savePicture(const std::string& path, const Picture& picture);

// The mean colour (0xRRGGBB) of the fully opaque pixels; 0 when there is none.
std::uint32_t meanOpaqueColour(const Picture& picture);

// The mean colour (0xRRGGBB) of the fully opaque pixels whose centres lie between `inner` and `outer`
// pixels from (cx, cy): the body of a ball, between its symbol and its outline. 0 when there is none.
std::uint32_t meanRingColour(const Picture& picture, double cx, double cy, double inner, double outer);

// Alpha-over: draws `top` onto `base` with its top-left corner at (x, y); parts outside `base` are cut.
void drawOver(Picture& base, const Picture& top, int x, int y);
