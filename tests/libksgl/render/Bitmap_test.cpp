/*
 * Checks how bitmaps are loaded from image files, made blank and saved. The tests put their files
 * into a TempDir, through the PNG writer, SDL or plain stdio, and load them with
 * Bitmap::initFromFile. A failed load still gives a bitmap object, with size zero and no pixels,
 * so callers look at those rather than at the reference.
 */
#include "render/Bitmap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/KSPNG.h"
#include "support/TestSupport.h"

TEST(Bitmap, RGBAFileKeepsItsAlphaExactly) {
    TempDir dir;
    // Premultiplying, or clearing the colour under alpha 0, would show here: 0x00FFFFFF has to
    // come back with its white intact.
    const std::uint32_t pixels[] = {0xFFFF0000u, 0x80112233u, 0x00FFFFFFu, 0x01000000u};
    ASSERT_EQ(KSSavePNG(dir.file("a.png"), 2, 2, pixels, 2), "");
    auto bitmap = Bitmap::initFromFile(dir.file("a.png"));
    ASSERT_EQ(bitmap->size(), KSMakeSize(2, 2));
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(bitmap->getPixel(i % 2, i / 2).rep, pixels[i]) << i;
    }
}

TEST(Bitmap, FileWithoutAlphaIsOpaque) {
    TempDir dir;
    // The last mask is the alpha mask; 0 makes a 24-bit surface without an alpha channel.
    SDL_Surface* rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(rgb, nullptr);
    auto* p = static_cast<std::uint8_t*>(rgb->pixels);
    for (int i = 0; i < 9; ++i) {
        p[i] = static_cast<std::uint8_t>(i * 20);
    }
    ASSERT_EQ(SDL_SaveBMP(rgb, dir.file("a.bmp").c_str()), 0);
    SDL_FreeSurface(rgb);
    auto bitmap = Bitmap::initFromFile(dir.file("a.bmp"));
    ASSERT_EQ(bitmap->width(), 3u);
    for (std::uint32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(KSColorAlpha(bitmap->getPixel(x, 0)), 255);
    }
}

TEST(Bitmap, MissingOrBrokenFileGivesAnEmptyBitmapAndALogLine) {
    TempDir dir;
    std::FILE* f = std::fopen(dir.file("broken.png").c_str(), "wb");
    // Matches the PNG signature for four bytes and then breaks it, so the file exists but cannot
    // be decoded.
    std::fputs("\x89PNG not really", f);
    std::fclose(f);
    for (const std::string& path : {dir.file("missing.png"), dir.file("broken.png")}) {
        LogCapture log;
        auto bitmap = Bitmap::initFromFile(path);
        EXPECT_EQ(bitmap->size(), KSMakeSize(0, 0));
        EXPECT_EQ(bitmap->getPixels(), nullptr);
        EXPECT_TRUE(log.contains("Error can't load bitmap from \"" + path + "\""));
    }
}

TEST(Bitmap, EmptyBitmapTruncatesItsSurfaceButKeepsItsSize) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(3.7f, 2.2f));
    EXPECT_EQ(bitmap->size(), KSMakeSize(3.7f, 2.2f));
    EXPECT_EQ(bitmap->width(), 3u);
    EXPECT_EQ(bitmap->height(), 2u);
    ASSERT_NE(bitmap->getPixels(), nullptr);
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(bitmap->getPixel(x, y).rep, 0u);
        }
    }
    EXPECT_EQ(Bitmap::init_empty(KSMakeSize(10.9f, 5))->width(), 10u);
    // Ten billion pixels are too many to hold: the result has a null pixel pointer, which callers
    // must check before writing.
    EXPECT_EQ(Bitmap::init_empty(KSMakeSize(100000, 100000))->getPixels(), nullptr);
}

TEST(Bitmap, SavedFileReadsBack) {
    TempDir dir;
    auto bitmap = Bitmap::init_empty(KSMakeSize(2, 1));
    bitmap->getPixels()[0] = 0xFF00FF00u;
    bitmap->getPixels()[1] = 0x7F0000FFu;
    ASSERT_EQ(bitmap->saveToFile(dir.file("b.png")), "");
    auto back = Bitmap::initFromFile(dir.file("b.png"));
    EXPECT_EQ(back->getPixel(0, 0).rep, 0xFF00FF00u);
    EXPECT_EQ(back->getPixel(1, 0).rep, 0x7F0000FFu);
}
