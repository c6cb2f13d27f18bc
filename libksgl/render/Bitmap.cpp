/*
 * Builds pictures in main memory as 32-bit SDL surfaces and writes them out as PNG. The factories
 * return an object even when a step fails; it then has no surface, and getPixels gives null.
 * Surfaces allocated here hold 0xAARRGGBB, while one laid over a caller's buffer holds 0xAABBGGRR,
 * so saveToFile reads through the surface's own format instead of assuming a byte order.
 */
#include "render/Bitmap.h"

#include <SDL_image.h>
#include <vector>

#include "core/KSLog.h"
#include "core/KSPNG.h"

namespace {
// Larger pictures than this are refused (no device holds them).
constexpr int kMaxEdge = 16384;
constexpr Uint32 kAlphaMask = 0xFF000000u, kRedMask = 0x00FF0000u, kGreenMask = 0x0000FF00u,
                 kBlueMask = 0x000000FFu;

SDL_Surface* makeSurface(int width, int height) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, kRedMask, kGreenMask, kBlueMask,
                                kAlphaMask);
}
} // namespace

Bitmap::~Bitmap() {
    // For a surface from initFromData, SDL frees only its own structure and leaves the pixel
    // buffer to its owner, who must keep it alive as long as the bitmap.
    if (tx_image != nullptr) {
        SDL_FreeSurface(tx_image);
    }
}

Ref<Bitmap> Bitmap::init() {
    return KSMake<Bitmap>();
}

Ref<Bitmap> Bitmap::init_empty(KSSize size) {
    auto bitmap = KSMake<Bitmap>();
    bitmap->size_ = size;
    int width = static_cast<int>(size.width);
    int height = static_cast<int>(size.height);
    // A size of 0.5 × 10 truncates to width 0 and gets no surface, yet size() still reports 0.5 ×
    // 10, so a non-zero size does not prove that there are pixels.
    if (width > 0 && height > 0 && width <= kMaxEdge && height <= kMaxEdge) {
        bitmap->tx_image = makeSurface(width, height);
        if (bitmap->tx_image != nullptr) {
            SDL_FillRect(bitmap->tx_image, nullptr, 0);
        }
    }
    return bitmap;
}

Ref<Bitmap> Bitmap::initFromData(std::uint32_t* pixels, KSSize size) {
    auto bitmap = KSMake<Bitmap>();
    bitmap->size_ = size;
    int width = static_cast<int>(size.width);
    int height = static_cast<int>(size.height);
    if (pixels != nullptr && width > 0 && height > 0) {
        bitmap->tx_image = SDL_CreateRGBSurfaceFrom(pixels, width, height, 32, width * 4, 0x000000FFu,
                                                    0x0000FF00u, 0x00FF0000u, 0xFF000000u);
    }
    return bitmap;
}

Ref<Bitmap> Bitmap::initFromFile(const std::string& path) {
    auto bitmap = KSMake<Bitmap>();
    SDL_Surface* image = IMG_Load(path.c_str());
    if (image == nullptr) {
        KSLog("Error can't load bitmap from \"%@\"", path);
        return bitmap;
    }
    bitmap->size_ = KSMakeSize(static_cast<float>(image->w), static_cast<float>(image->h));
    bitmap->tx_image = makeSurface(image->w, image->h);
    if (bitmap->tx_image == nullptr) {
        SDL_FreeSurface(image);
        return bitmap;
    }
    // Copy the alpha channel rather than blending with it.
    Uint32 saved_flags = image->flags & SDL_SRCALPHA;
    Uint8 saved_alpha = image->format->alpha;
    // With SDL_SRCALPHA set, a blit between two surfaces with alpha keeps the target's alpha, here
    // the 0 of the fill, and the picture would come out transparent.
    if (saved_flags != 0) {
        SDL_SetAlpha(image, 0, 0);
    }
    SDL_FillRect(bitmap->tx_image, nullptr, 0);
    SDL_Rect at{0, 0, 0, 0};
    SDL_UpperBlit(image, nullptr, bitmap->tx_image, &at);
    if (saved_flags != 0) {
        SDL_SetAlpha(image, saved_flags, saved_alpha);
    }
    SDL_FreeSurface(image);
    return bitmap;
}

std::uint32_t* Bitmap::getPixels() const {
    return tx_image ? static_cast<std::uint32_t*>(tx_image->pixels) : nullptr;
}

// Neither the surface nor the range is checked. At width 10, (3, 2) reads index 23.
Color Bitmap::getPixel(std::uint32_t x, std::uint32_t y) const {
    // Rows are read `width` pixels apart: the surfaces made here have no padding (32-bit pixels).
    auto index =
        static_cast<std::size_t>(static_cast<float>(y) * static_cast<float>(width()) + static_cast<float>(x));
    return Color{getPixels()[index]};
}

std::string Bitmap::saveToFile(const std::string& path) const {
    if (tx_image == nullptr) {
        return "the bitmap has no pixels";
    }
    const int width = tx_image->w, height = tx_image->h;
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(tx_image->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * tx_image->pitch);
        for (int x = 0; x < width; ++x) {
            Uint8 r, g, b, a;
            // The masks of the format settle the channel order: 0xFF0000FF in a buffer given to
            // initFromData has r = 255 and is stored as 0xFFFF0000.
            SDL_GetRGBA(row[x], tx_image->format, &r, &g, &b, &a);
            argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)] =
                (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        }
    }
    return KSSavePNG(path, width, height, argb.data(), width);
}
