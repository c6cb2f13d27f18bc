/*
 * Pins down where blocks land in square textures, how an image's texture coordinates follow from
 * its block, and how Render shares textures between images. allocBlock tries the cursor left by
 * earlier calls and then scans for a free place, so the expected positions depend on the order of
 * the requests. An empty rectangle means that the request was refused. The Atlas tests go through
 * Render and need the fixture's device; the others work on the textures directly.
 */
#include "render/Texture.h"

#include <gtest/gtest.h>

#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "support/RenderFixture.h"

namespace {
Ref<BaseTexture> emptyTexture(std::uint32_t size) {
    auto texture = KSMake<BaseTexture>();
    texture->initWithSize(size);
    return texture;
}
} // namespace

TEST(BaseTexture, CursorThenScanWithSlides) {
    auto texture = emptyTexture(512);
    EXPECT_EQ(texture->allocBlock(KSMakeSize(100, 50)), KSMakeRect(0, 0, 100, 50));
    // One texel stays free between neighbours: 0 + 100 + 1 = 101.
    EXPECT_EQ(texture->allocBlock(KSMakeSize(100, 50)), KSMakeRect(101, 0, 100, 50));
    // The cursor (202, 0) runs past the edge; the scan finds (0, 64) and slides up to (0, 50).
    EXPECT_EQ(texture->allocBlock(KSMakeSize(400, 10)), KSMakeRect(0, 50, 400, 10));
    // The cursor follows the block the scan placed, not the place where it stood before: 0 + 400 +
    // 1 across, in row 50.
    EXPECT_EQ(texture->cursorX(), 401u);
    EXPECT_EQ(texture->cursorY(), 50u);
}

TEST(BaseTexture, FullRowMovesTheCursorBelowTheLastBlock) {
    auto texture = emptyTexture(64);
    EXPECT_EQ(texture->allocBlock(KSMakeSize(61, 10)), KSMakeRect(0, 0, 61, 10));
    EXPECT_EQ(texture->cursorX(), 1u); // 62 ≥ 64 − 2
    // The new row leaves a gap of one texel as well: 0 + 10 + 1 = 11.
    EXPECT_EQ(texture->cursorY(), 11u);
}

TEST(BaseTexture, SizeLimits) {
    auto texture = emptyTexture(256);
    EXPECT_TRUE(KSIsEmptyRect(texture->allocBlock(KSMakeSize(257, 10))));
    // A block as large as the texture fits, because no gap is needed at the outer edges.
    EXPECT_EQ(texture->allocBlock(KSMakeSize(256, 256)), KSMakeRect(0, 0, 256, 256));
    EXPECT_TRUE(KSIsEmptyRect(texture->allocBlock(KSMakeSize(1, 1))));
}

TEST(BaseTexture, AFailedSizeRefusesLargerRequestsAtOnce) {
    auto texture = emptyTexture(512);
    texture->allocBlock(KSMakeSize(300, 300));
    // Only 212 texels remain beside or below the first block, too few for another 300.
    EXPECT_TRUE(KSIsEmptyRect(texture->allocBlock(KSMakeSize(300, 300))));
    // 300 × 400 is at least as large both ways as the failed 300 × 300: refused without a scan.
    EXPECT_TRUE(KSIsEmptyRect(texture->allocBlock(KSMakeSize(300, 400))));
    // 200 × 400 is narrower than the failed request, so it is tried, and fits at the cursor.
    EXPECT_EQ(texture->allocBlock(KSMakeSize(200, 400)), KSMakeRect(301, 0, 200, 400));
}

TEST(BaseTexture, BlocksNeverOverlap) {
    auto texture = emptyTexture(256);
    std::vector<KSRect> placed;
    const float sizes[][2] = {{30, 20}, {50, 50}, {10, 70}, {100, 5}, {33, 33}, {64, 64}, {7, 90}, {120, 40}};
    for (int round = 0; round < 4; ++round) {
        for (const auto& s : sizes) {
            KSRect r = texture->allocBlock(KSMakeSize(s[0], s[1]));
            // Refusals are expected as the texture fills up: the four rounds ask for 59660 of its
            // 65536 texels, in shapes that do not pack tightly.
            if (KSIsEmptyRect(r)) {
                continue;
            }
            EXPECT_LE(KSMaxX(r), 256.0f);
            EXPECT_LE(KSMaxY(r), 256.0f);
            for (const KSRect& other : placed) {
                EXPECT_FALSE(KSIntersectsRect(r, other));
            }
            placed.push_back(r);
        }
    }
    // Of the 32 requests at least 13 must succeed, or the overlap check above would prove little.
    EXPECT_GT(placed.size(), 12u);
}

TEST(ImageData, TextureRectangleOneTexelInWithHalfTexelShift) {
    auto texture = KSMake<Texture>();
    // The qualified name picks the base class's version, as this test has no device; the
    // coordinates need only the size.
    texture->BaseTexture::initWithSize(512);
    auto image = ImageData::init(texture, KSMakeRect(11, 21, 100, 50));
    const float d = 512.0f + 1.0f / 512.0f;
    KSRect whole = image->get_abs_trect(KSMakeRect(0, 0, 1, 1));
    // The block starts at x 11, so one texel in is 12; the far edge is 11 + 100 − 1 = 110. Only
    // the near edge gets the half-texel shift.
    EXPECT_FLOAT_EQ(whole.origin.x, 12.0f / d + 0.5f / 512.0f);
    EXPECT_FLOAT_EQ(whole.origin.y, 22.0f / d + 0.5f / 512.0f);
    EXPECT_FLOAT_EQ(whole.origin.x + whole.size.width, 110.0f / d);
    EXPECT_FLOAT_EQ(whole.origin.y + whole.size.height, 70.0f / d);
    KSRect right_half = image->get_abs_trect(KSMakeRect(0.5f, 0, 0.5f, 1));
    // Fractions count over the inner 98 texels, not all 100: half of them is 49, so the part runs
    // from 61 to 110.
    EXPECT_FLOAT_EQ(right_half.origin.x, (12.0f + 49.0f) / d + 0.5f / 512.0f);
    EXPECT_FLOAT_EQ(right_half.origin.x + right_half.size.width, 110.0f / d);
}

TEST(Atlas, ImagesGoIntoTexturesByTheirSize) {
    RenderFixture fixture(KSMakeSize(64, 64), 64, 64);
    Render& render = *fixture.render;
    render.setMaxTextureSize(512);
    // A picture larger than an atlas gets a texture of its own size (its longer side and the borders),
    // not the next power of two.
    auto big = render.loadBitmap(*Bitmap::init_empty(KSMakeSize(600, 300)));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->texture()->get_size(), 604u);
    EXPECT_EQ(big->rect(), KSMakeRect(1, 1, 600, 300));
    auto huge = render.loadBitmap(*Bitmap::init_empty(KSMakeSize(1500, 10)));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->texture()->get_size(), 1504u);
    // Small pictures fill what the first large one left, before the later one.
    auto small = render.loadBitmap(*Bitmap::init_empty(KSMakeSize(100, 100)));
    ASSERT_TRUE(small);
    // The first texture is 604 high and its picture ends at row 301, which leaves ample room below
    // for 100 × 100.
    EXPECT_EQ(small->texture(), big->texture());
    EXPECT_EQ(render.textureList().size(), 2u);
}

TEST(Atlas, AnySizeIsPlacedWithoutCrashing) {
    RenderFixture fixture(KSMakeSize(64, 64), 64, 64);
    Render& render = *fixture.render;
    auto empty = render.loadBitmap(*Bitmap::init());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), KSMakeSize(0, 0));
    // Even a 0 × 0 picture takes up a block, made of its one-texel border on each side.
    EXPECT_EQ(empty->texture()->allocatedBlocks().back()->rect().size, KSMakeSize(2, 2));
    auto enormous = render.createImage(KSMakeSize(100000, 10));
    ASSERT_TRUE(enormous);
    EXPECT_EQ(enormous->texture()->ptr(), kNoTexture); // no device holds it; it draws as a plain quad
    // No pixel is compared: drawing with the missing texture and with the empty image only has to
    // get through the frame.
    render.begin();
    render.setImageData(enormous.get());
    render.drawRect(KSMakeRect(0, 0, 10, 10));
    render.setImageData(empty.get());
    render.drawRect(KSMakeRect(0, 0, 10, 10));
    render.end();
}
