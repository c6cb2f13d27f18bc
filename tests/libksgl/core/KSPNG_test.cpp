/*
 * Saves a small ARGB buffer with KSSavePNG and loads it again through SDL_image, so the file is
 * judged by an independent decoder.
 */
#include "core/KSPNG.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(KSPNG, WrittenPixelsDecodeToTheSameColours) {
    TempDir dir;
    // Three columns of a four-pixel-wide buffer: the stride skips the last pixel of each row.
    const std::uint32_t pixels[] = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xDEADBEEFu,
                                    0xFFFFFFFFu, 0x00000000u, 0x7F102030u, 0xDEADBEEFu};
    std::string path = dir.file("shot.png");
    // The last argument counts pixels, not bytes: row 1 starts at pixels[4].
    ASSERT_EQ(KSSavePNG(path, 3, 2, pixels, 4), "");
    SDL_Surface* surface = IMG_Load(path.c_str());
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 3);
    ASSERT_EQ(surface->h, 2);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The pitch is in bytes, so the row is found before the cast to 32-bit pixels.
            auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
            std::uint32_t raw = reinterpret_cast<std::uint32_t*>(row)[x];
            Uint8 r, g, b, a;
            // Goes through the surface's format, so its channel order does not matter. Colours
            // must survive low alpha: 0x000000FF keeps its blue.
            SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
            std::uint32_t argb =
                (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
            EXPECT_EQ(argb, pixels[y * 4 + x]) << x << "," << y;
        }
    }
    SDL_FreeSurface(surface);
}

TEST(KSPNG, NothingToWriteIsAnError) {
    TempDir dir;
    std::uint32_t pixel = 0;
    EXPECT_NE(KSSavePNG(dir.file("a.png"), 0, 1, &pixel, 1), "");
    // The parent folders are not created for the caller.
    EXPECT_NE(KSSavePNG(dir.file("no/folder/a.png"), 1, 1, &pixel, 1), "");
}
