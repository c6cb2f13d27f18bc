#pragma once
// An image in main memory: 32-bit pixels 0xAARRGGBB, decoded from a file (PNG and whatever else
// SDL_image reads) or empty. Pixels go to a texture unchanged.

#include <SDL.h>
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Bitmap : public KSObject {
public:
    Bitmap() = default;
    ~Bitmap() override;

    // A bitmap of size 0 × 0 without pixels.
    static Ref<Bitmap> init();
    // A transparent black bitmap; the surface is the size truncated, `size` keeps the fractions.
    static Ref<Bitmap> init_empty(KSSize size);
    // A bitmap over an existing buffer of width × height pixels (not copied, not owned), read as 0xAABBGGRR.
    static Ref<Bitmap> initFromData(std::uint32_t* pixels, KSSize size);
    // Decodes the file. A file that is missing or cannot be decoded gives a 0 × 0 bitmap and a log line.
    static Ref<Bitmap> initFromFile(const std::string& path);

    std::uint32_t width() const { return static_cast<std::uint32_t>(size_.width); }
    std::uint32_t height() const { return static_cast<std::uint32_t>(size_.height); }
    KSSize size() const { return size_; }
    // The pixels, rows of width pixels one after the other; nullptr when there are none.
    std::uint32_t* getPixels() const;
    // The pixel at (x, y). Callers keep x < width and y < height.
    Color getPixel(std::uint32_t x, std::uint32_t y) const;
    // Writes the bitmap as a PNG file. Returns "" on success, else the error.
    std::string saveToFile(const std::string& path) const;

private:
    KSSize size_;
    SDL_Surface* tx_image = nullptr;
};
