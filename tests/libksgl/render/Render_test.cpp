#include "render/Render.h"

#include <gtest/gtest.h>

#include "core/KSAssert.h"
#include "core/KSContext.h"
#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "render/Texture.h"
#include "support/RenderFixture.h"
#include "support/TestSupport.h"

namespace {

// Counts the failed checks while it lives (an unbalanced pop is one), instead of aborting.
class UnbalancedPops {
public:
    UnbalancedPops() : previous(KSSetAssertHandler(count)) { counted = 0; }
    ~UnbalancedPops() { KSSetAssertHandler(previous); }
    UnbalancedPops(const UnbalancedPops&) = delete;
    UnbalancedPops& operator=(const UnbalancedPops&) = delete;
    std::size_t failures() const { return counted; }

private:
    static void count(const char*, const char*, int) { ++counted; }
    static inline std::size_t counted = 0;
    KSAssertHandler previous;
};

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A bitmap of one colour.
Ref<Bitmap> solid(int width, int height, std::uint32_t argb) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(width), static_cast<float>(height)));
    std::fill(bitmap->getPixels(), bitmap->getPixels() + width * height, argb);
    return bitmap;
}
} // namespace

TEST(Render, SideBarsLeftAndRight) {
    RenderFixture f(KSMakeSize(1024, 768), 1280, 768);
    f.render->begin();
    f.render->setColor(KSMakeColor(kWhite));
    f.render->drawRect(KSMakeRect(0, 0, 1024, 768));
    f.render->setColor(KSMakeColor(0xFF0000FFu));
    f.render->drawRect(KSMakeRect(-128, 0, 10, 10)); // the bars show what is drawn there
    f.render->end();
    EXPECT_EQ(f.pixel(127, 400), kBlack);
    EXPECT_EQ(f.pixel(128, 400), kWhite);
    EXPECT_EQ(f.pixel(1151, 400), kWhite);
    EXPECT_EQ(f.pixel(1152, 400), kBlack);
    EXPECT_EQ(f.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(f.pixel(9, 9), 0xFF0000FFu);
    EXPECT_EQ(f.pixel(10, 9), kBlack);
}

TEST(Render, BarsAboveAndBelow) {
    RenderFixture f(KSMakeSize(1024, 768), 1024, 1024);
    f.render->begin();
    f.render->setColor(KSMakeColor(kWhite));
    f.render->drawRect(KSMakeRect(0, 0, 1024, 768));
    f.render->end();
    EXPECT_EQ(f.pixel(500, 127), kBlack);
    EXPECT_EQ(f.pixel(500, 128), kWhite);
    EXPECT_EQ(f.pixel(500, 895), kWhite);
    EXPECT_EQ(f.pixel(500, 896), kBlack);
}

TEST(Render, ScaledSceneCoversWholePixels) {
    RenderFixture f(KSMakeSize(1024, 768), 512, 384); // half size
    f.render->begin();
    f.render->setColor(KSMakeColor(kWhite));
    f.render->drawRect(KSMakeRect(100, 100, 20, 20)); // window pixels 50 … 59
    f.render->end();
    EXPECT_EQ(f.pixel(49, 55), kBlack);
    EXPECT_EQ(f.pixel(50, 50), kWhite);
    EXPECT_EQ(f.pixel(59, 59), kWhite);
    EXPECT_EQ(f.pixel(60, 55), kBlack);
}

TEST(Render, PlainQuadsBlendByTheirAlpha) {
    struct Case {
        std::uint32_t under, color, expected;
    } cases[] = {
        {kBlack, 0x80FF0000u, 0xFF800000u}, // half-transparent red over black
        {kWhite, 0x80FF0000u, 0xFFFF7F7Fu}, // over white: 255·128/255 + 255·127/255 per channel
        {kWhite, 0x00FFFFFFu, kWhite},      // alpha 0 leaves the frame alone
        {kWhite, 0x00000000u, kWhite},      {kBlack, 0xFF00FF00u, 0xFF00FF00u}, // opaque replaces
        {kBlack, 0x01FFFFFFu, 0xFF010101u},                                     // alpha 1 passes the test
    };
    for (const Case& c : cases) {
        RenderFixture f(KSMakeSize(16, 16), 16, 16);
        f.render->begin();
        f.render->setColor(KSMakeColor(c.under));
        f.render->drawRect(KSMakeRect(0, 0, 16, 16));
        f.render->setColor(KSMakeColor(c.color));
        f.render->drawRect(KSMakeRect(4, 4, 8, 8));
        f.render->end();
        EXPECT_EQ(f.pixel(8, 8), c.expected) << std::hex << c.color;
        EXPECT_EQ(f.pixel(2, 2), c.under);
    }
}

TEST(Render, TexturedQuadsModulateAndBlend) {
    struct Case {
        std::uint32_t texel, color, expected;
    } cases[] = {
        {0xFF00FF00u, kWhite, 0xFF00FF00u},      // plain texture
        {0xFFFFFFFFu, 0xFF808080u, 0xFF808080u}, // white texels take the colour
        {0xFF8040C0u, 0xFF808080u, 0xFF402060u}, // per-channel product, rounded
        {0x80FFFFFFu, kWhite, 0xFF808080u},      // half-transparent white over black
        {0xFFFFFFFFu, 0x80FFFFFFu, 0xFF808080u}, // the colour's alpha multiplies in
        {0x00FF0000u, kWhite, kBlack},           // fully transparent texels are dropped
    };
    for (const Case& c : cases) {
        RenderFixture f(KSMakeSize(32, 32), 32, 32);
        auto image = f.render->loadBitmap(*solid(12, 12, c.texel));
        ASSERT_TRUE(image);
        f.render->begin();
        f.render->setColor(KSMakeColor(kBlack));
        f.render->drawRect(KSMakeRect(0, 0, 32, 32));
        f.render->setColor(KSMakeColor(c.color));
        f.render->setImageData(image.get());
        f.render->drawRect(KSMakeRect(8, 8, 16, 16));
        f.render->end();
        EXPECT_EQ(f.pixel(16, 16), c.expected) << std::hex << c.texel << " " << c.color;
    }
}

TEST(Render, SubRectangleShowsThatPartStretched) {
    RenderFixture f(KSMakeSize(64, 32), 64, 32);
    auto bitmap = Bitmap::init_empty(KSMakeSize(16, 8));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            bitmap->getPixels()[y * 16 + x] = x < 8 ? 0xFFFF0000u : 0xFF0000FFu; // red left, blue right
        }
    }
    auto image = f.render->loadBitmap(*bitmap);
    f.render->begin();
    f.render->setImageData(image.get(), KSMakeRect(0, 0, 0.5f, 1));
    f.render->drawRect(KSMakeRect(0, 0, 64, 32));
    f.render->end();
    for (int x : {2, 20, 40, 52}) {
        EXPECT_EQ(f.pixel(x, 16), 0xFFFF0000u) << x; // only the left half, over the whole quad
    }
    // The right edge of the part lies on the border of its last texel: the last pixels lean towards the next.
    EXPECT_NE(f.pixel(63, 16), 0xFFFF0000u);
    EXPECT_EQ(KSColorBlue(KSMakeColor(f.pixel(63, 16))) < 0x80, true);
}

TEST(Render, ImageDrawnWholeShowsItsInnerPixels) {
    RenderFixture f(KSMakeSize(64, 64), 64, 64);
    auto bitmap = Bitmap::init_empty(KSMakeSize(20, 20));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool ring = x == 0 || y == 0 || x == 19 || y == 19;
            bitmap->getPixels()[y * 20 + x] = ring ? 0xFFFF0000u : 0xFF00FF00u;
        }
    }
    auto image = f.render->loadBitmap(*bitmap);
    f.render->begin();
    f.render->setImageData(image.get());
    f.render->drawRect(KSMakeRect(10, 10, 20, 20));
    f.render->end();
    // The texture rectangle starts one texel in: the first pixel samples the second texel exactly.
    EXPECT_EQ(f.pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(f.pixel(20, 20), 0xFF00FF00u);
    EXPECT_EQ(f.pixel(9, 10), kBlack);
    EXPECT_EQ(f.pixel(30, 30), kBlack);
}

TEST(Render, RotateQuarterTurn) {
    RenderFixture f(KSMakeSize(32, 32), 32, 32);
    f.render->begin();
    f.render->rotate(90);
    KSPoint p = f.render->translatePoint(KSMakePoint(10, 0));
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 10.0f, 1e-5f);
    f.render->setColor(KSMakeColor(kWhite));
    f.render->drawRect(KSMakeRect(10, -6, 4, 6)); // shown at x 0 … 6, y 10 … 14
    f.render->end();
    EXPECT_EQ(f.pixel(3, 12), kWhite);
    EXPECT_EQ(f.pixel(7, 12), kBlack);
    EXPECT_EQ(f.pixel(3, 9), kBlack);
    EXPECT_EQ(f.pixel(3, 14), kBlack);
}

TEST(Render, TransformsStackAndCompose) {
    RenderFixture f(KSMakeSize(100, 100), 100, 100);
    Render& r = *f.render;
    r.begin();
    r.push();
    r.translate(KSMakePoint(10, 20));
    r.scale(KSMakePoint(2, 3));
    // The scaling applies first, then the translation.
    EXPECT_EQ(r.translatePoint(KSMakePoint(1, 1)), KSMakePoint(12, 23));
    r.push();
    r.translate(KSMakePoint(5, 5));
    EXPECT_EQ(r.translatePoint(KSZeroPoint), KSMakePoint(20, 35));
    r.pop();
    EXPECT_EQ(r.translatePoint(KSZeroPoint), KSMakePoint(10, 20));
    r.pop();
    EXPECT_EQ(r.translatePoint(KSMakePoint(1, 1)), KSMakePoint(1, 1));
    {
        // A pop without its push is a fault of the caller: reported, and the transform is kept.
        const UnbalancedPops pops;
        r.translate(KSMakePoint(7, 0));
        r.pop();
        EXPECT_EQ(pops.failures(), 1u);
        EXPECT_EQ(r.translatePoint(KSZeroPoint), KSMakePoint(7, 0));
        r.identity();
    }
    r.translate(KSMakePoint(3, 4));
    r.identity();
    EXPECT_EQ(r.translatePoint(KSMakePoint(1, 1)), KSMakePoint(1, 1));
    r.end();
}

TEST(Render, FrameStateAndCounters) {
    RenderFixture f(KSMakeSize(16, 16), 16, 16);
    Render& r = *f.render;
    r.begin();
    r.setColor(KSMakeColor(0x80123456u));
    r.pushColor();
    r.multColor(KSMakeColor(0xFF808080u));
    r.popColor();
    EXPECT_EQ(r.color().rep, 0x80123456u);
    {
        const UnbalancedPops pops;
        r.popColor(); // reported; the colour stays
        EXPECT_EQ(pops.failures(), 1u);
    }
    EXPECT_EQ(r.color().rep, 0x80123456u);
    r.drawRect(KSMakeRect(0, 0, 1, 1));
    r.setSimulate(true);
    r.drawRect(KSMakeRect(0, 0, 1, 1));
    EXPECT_EQ(r.currentRects(), 1u);
    r.setSimulate(false);
    r.end();
    EXPECT_EQ(r.lastFrameRects(), 1u);
    r.begin();
    EXPECT_EQ(r.color().rep, kWhite);
    EXPECT_EQ(r.currentRects(), 0u);
    r.end();
}

TEST(Render, ImagesAreCachedByFullPath) {
    TempDir dir;
    KSContext::reset();
    KSContext::current().data().setBaseDataPath(dir.path() + "/");
    ASSERT_EQ(solid(4, 4, kWhite)->saveToFile(dir.file("a.png")), "");
    RenderFixture f(KSMakeSize(16, 16), 16, 16);
    auto first = f.render->loadImage("a.png");
    auto second = f.render->loadImage("a.png");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->texture()->allocatedBlocks().size(), 1u);
    auto missing = f.render->loadImage("missing.png");
    ASSERT_TRUE(missing); // a 0 × 0 image, cached like any other
    EXPECT_EQ(missing->size(), KSMakeSize(0, 0));
    EXPECT_EQ(f.render->loadImage("missing.png"), missing);

    f.render->clearTextures();
    auto again = f.render->loadImage("a.png");
    EXPECT_NE(again, first);
    EXPECT_NE(again->texture(), first->texture());
    KSContext::reset();
}

TEST(Render, TexturesSurviveADumpAndRestore) {
    RenderFixture f(KSMakeSize(32, 32), 32, 32);
    auto image = f.render->loadBitmap(*solid(10, 10, 0xFF336699u));
    f.render->dumpTextures();
    // A new mode: the device starts over with a new frame size.
    f.render->setOrtho(KSMakeSize(32, 32), KSMakeSize(64, 64));
    f.render->restoreTextures();
    f.render->begin();
    f.render->setImageData(image.get());
    f.render->drawRect(KSMakeRect(0, 0, 32, 32));
    f.render->end();
    EXPECT_EQ(f.pixel(32, 32), 0xFF336699u);
}

TEST(Render, AtlasDumpFilesReadBack) {
    TempDir dir;
    KSContext::reset();
    KSContext::current().data().setBaseDataPath(dir.path() + "/");
    ASSERT_EQ(solid(6, 5, 0xFF102030u)->saveToFile(dir.file("one.png")), "");
    ASSERT_EQ(solid(3, 3, 0x80FFFFFFu)->saveToFile(dir.file("two.png")), "");
    RenderFixture f(KSMakeSize(16, 16), 16, 16);
    f.render->setMaxTextureSize(64);
    auto one = f.render->loadImage("one.png");
    auto two = f.render->loadImage("two.png");
    LogCapture log;
    f.render->dumpTextures(dir.path() + "/dump-");
    EXPECT_TRUE(log.contains("ERR: "));

    f.render->clearTextures();
    f.render->loadTextures(dir.path() + "/dump-");
    ASSERT_EQ(f.render->textureList().size(), 1u);
    const auto& cache = f.render->imageCache();
    ASSERT_EQ(cache.size(), 2u);
    auto restored = cache.at(dir.file("one.png"));
    EXPECT_EQ(restored->rect(), one->rect());
    EXPECT_EQ(cache.at(dir.file("two.png"))->rect(), two->rect());
    std::vector<std::uint32_t> texels(6 * 5);
    const KSRect& r = restored->rect();
    ASSERT_EQ(getD3DTextureData(restored->texture()->ptr(), texels.data(),
                                static_cast<std::uint32_t>(r.origin.x),
                                static_cast<std::uint32_t>(r.origin.y), static_cast<std::uint32_t>(KSMaxX(r)),
                                static_cast<std::uint32_t>(KSMaxY(r))),
              1);
    for (std::uint32_t t : texels) {
        EXPECT_EQ(t, 0xFF102030u);
    }
    EXPECT_EQ(restored->texture()->allocatedBlocks().size(), 2u);
    KSContext::reset();
}

TEST(GraphicsDevice, UnchangedFramesNeedNoNewPicture) {
    RenderFixture f(KSMakeSize(16, 16), 16, 16);
    auto draw = [&](std::uint32_t color) {
        f.render->begin();
        f.render->setColor(KSMakeColor(color));
        f.render->drawRect(KSMakeRect(0, 0, 8, 8));
        f.render->end();
    };
    draw(kWhite);
    draw(kWhite);
    EXPECT_EQ(f.device->presentedFrames(), 1u);
    EXPECT_EQ(f.device->unchangedFrames(), 1u);
    draw(0xFFFF0000u);
    EXPECT_EQ(f.device->presentedFrames(), 2u);
    EXPECT_EQ(f.pixel(4, 4), 0xFFFF0000u);
    f.render->loadBitmap(*solid(2, 2, kWhite)); // texels changed: the next frame is drawn again
    draw(0xFFFF0000u);
    EXPECT_EQ(f.device->presentedFrames(), 3u);
    f.device->invalidate();
    draw(0xFFFF0000u);
    EXPECT_EQ(f.device->presentedFrames(), 4u);
}

// A popup that grows over the bar above the scene and then goes: the bar is black again, whether the
// frame is drawn in places or whole.
TEST(GraphicsDevice, WhatNoQuadCoversShowsBlackNotAnEarlierFrame) {
    RenderFixture f(KSMakeSize(200, 100), 200, 100);
    auto frame = [&](bool popup) {
        f.render->begin();
        f.render->setColor(KSMakeColor(0xFF204060u));
        f.render->drawRect(KSMakeRect(0, 20, 200, 80)); // the scene, below a bar of 20 rows
        if (popup) {
            f.render->setColor(KSMakeColor(0xFFE0C080u));
            f.render->drawRect(KSMakeRect(40, 5, 120, 60));
        }
        f.render->end();
    };
    frame(true);
    ASSERT_EQ(f.pixel(100, 10), 0xFFE0C080u);
    EXPECT_EQ(f.pixel(5, 5), 0xFF000000u);
    frame(false); // in places
    EXPECT_EQ(f.pixel(100, 10), 0xFF000000u);
    EXPECT_EQ(f.pixel(100, 50), 0xFF204060u);
    frame(true);
    f.device->invalidate();
    frame(false); // whole
    EXPECT_EQ(f.pixel(100, 10), 0xFF000000u);
    EXPECT_EQ(f.pixel(100, 50), 0xFF204060u);
}

TEST(GraphicsDevice, RedrawingOnlyTheChangesGivesTheSamePicture) {
    auto drawFrame = [](Render& r, const ImageData& ball, float ball_x, std::uint32_t tint) {
        r.begin();
        r.setColor(KSMakeColor(0xFF204060u));
        r.drawRect(KSMakeRect(0, 0, 200, 100));
        for (int i = 0; i < 6; ++i) {
            r.setColor(KSMakeColor(i == 2 ? tint : 0xFFFFFFFFu));
            r.setImageData(&ball);
            r.drawRect(KSMakeRect(10.0f + i * 30.0f, 20, 24, 24));
        }
        r.setColor(KSMakeColor(0xFFFFFFFFu));
        r.setImageData(&ball);
        r.drawRect(KSMakeRect(ball_x, 60, 24, 24));
        r.setImageData(nullptr);
        r.end();
    };
    auto ballBitmap = [] {
        auto b = Bitmap::init_empty(KSMakeSize(24, 24));
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                b->getPixels()[y * 24 + x] =
                    ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100) ? 0xC0E0A040u : 0u;
            }
        }
        return b;
    };
    RenderFixture partial(KSMakeSize(200, 100), 200, 100);
    auto ball = partial.render->loadBitmap(*ballBitmap());
    drawFrame(*partial.render, *ball, 10.5f, 0xFFFFFFFFu);
    drawFrame(*partial.render, *ball, 57.25f, 0xFF80FF80u); // one ball moves, another changes colour
    std::vector<std::uint32_t> got;
    int w = 0, h = 0;
    ASSERT_TRUE(partial.device->readFrame(got, w, h));

    RenderFixture full(KSMakeSize(200, 100), 200, 100);
    auto ball2 = full.render->loadBitmap(*ballBitmap());
    drawFrame(*full.render, *ball2, 57.25f, 0xFF80FF80u);
    std::vector<std::uint32_t> expected;
    ASSERT_TRUE(full.device->readFrame(expected, w, h));
    EXPECT_EQ(got, expected);
}

namespace {
// The device's box finding, reached through a subclass.
struct BoxFinder : GraphicsDevice {
    using GraphicsDevice::changedBoxes;
    using GraphicsDevice::PendingBox;
    using GraphicsDevice::PixelBox;
};

DeviceQuad squareAt(float x, float y, float size) {
    DeviceQuad q{};
    const float xs[4] = {x, x + size, x + size, x};
    const float ys[4] = {y, y, y + size, y + size};
    for (int c = 0; c < 4; ++c) {
        q.x[c] = xs[c];
        q.y[c] = ys[c];
    }
    q.argb = 0xFFFFFFFFu;
    return q;
}
} // namespace

TEST(GraphicsDevice, TheMarkersOfABentPathAreRedrawnInPlacesNotAsAWholeFrame) {
    // Hint markers of 64 × 64 on cells 56 apart pulse: each one changes size. The path runs five cells
    // right and five down, so its bounding box is far larger than the markers.
    std::vector<DeviceQuad> before, now;
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < 5; ++i) {
        cells.emplace_back(i, 0);
    }
    for (int j = 1; j < 5; ++j) {
        cells.emplace_back(4, j);
    }
    for (const auto& [cx, cy] : cells) {
        before.push_back(squareAt(100.0f + cx * 56.0f - 2.0f, 100.0f + cy * 56.0f - 2.0f, 60.0f));
        now.push_back(squareAt(100.0f + cx * 56.0f - 4.0f, 100.0f + cy * 56.0f - 4.0f, 64.0f));
    }
    std::vector<BoxFinder::PixelBox> boxes;
    std::vector<BoxFinder::PendingBox> work;
    ASSERT_TRUE(BoxFinder::changedBoxes(now, before, 1280, 1024, boxes, work));
    long area = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& a = boxes[i];
        area += static_cast<long>(a.x1 - a.x0 + 1) * (a.y1 - a.y0 + 1);
        for (std::size_t k = i + 1; k < boxes.size(); ++k) {
            const auto& b = boxes[k];
            EXPECT_FALSE(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) << "boxes overlap";
        }
    }
    // Every changed pixel lies in a box.
    for (const DeviceQuad& q : now) {
        for (int y = static_cast<int>(q.y[0]); y <= static_cast<int>(q.y[2]); y += 3) {
            for (int x = static_cast<int>(q.x[0]); x <= static_cast<int>(q.x[1]); x += 3) {
                const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
                    return b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1;
                });
                ASSERT_TRUE(covered) << x << "," << y;
            }
        }
    }
    const long bounding = (4 * 56 + 64 + 1) * (4 * 56 + 64 + 1);
    EXPECT_LT(area * 2, bounding) << "the path's pixels, not its bounding box";

    // The hint as the game draws it: markers of 74–76 pixels on cells 70 apart, overlapping their
    // neighbours, down, right, down and right again, with the hopping ball and its halo at the start.
    // Pieces cut from one marker by its neighbour must not merge back with it, or the boxes never settle.
    const std::pair<int, int> hinted[] = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 3}, {3, 3}};
    before.clear();
    now.clear();
    before.push_back(squareAt(263, 380, 54));
    now.push_back(squareAt(261, 378, 58));
    before.push_back(squareAt(255, 361, 70));
    now.push_back(squareAt(255, 363, 70));
    for (const auto& [cx, cy] : hinted) {
        before.push_back(squareAt(322.0f + cx * 70.0f, 369.0f + cy * 70.0f, 76.0f));
        now.push_back(squareAt(323.0f + cx * 70.0f, 370.0f + cy * 70.0f, 74.0f));
    }
    ASSERT_TRUE(BoxFinder::changedBoxes(now, before, 1280, 1024, boxes, work));
    area = 0;
    for (const auto& b : boxes) {
        area += static_cast<long>(b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1);
    }
    EXPECT_LT(area * 5, static_cast<long>(608 - 255 + 1) * (656 - 361 + 1) * 3)
        << "the hint's pixels, not its bounding box";
    for (const auto* quads : {&now, &before}) {
        for (const DeviceQuad& q : *quads) {
            for (int y = static_cast<int>(q.y[0]); y <= static_cast<int>(q.y[2]); y += 3) {
                for (int x = static_cast<int>(q.x[0]); x <= static_cast<int>(q.x[1]); x += 3) {
                    const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) {
                        return b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1;
                    });
                    ASSERT_TRUE(covered) << x << "," << y;
                }
            }
        }
    }

    // A quad that moves a little stays one box: its old and new places together.
    std::vector<DeviceQuad> one_before{squareAt(10, 10, 56)}, one_now{squareAt(14, 10, 56)};
    ASSERT_TRUE(BoxFinder::changedBoxes(one_now, one_before, 1280, 1024, boxes, work));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].x0, 10);
    EXPECT_EQ(boxes[0].x1, 70);
}

// Images from files leave out their transparent margin when drawn: the pictures are the same, drawn
// whole or in parts, scaled, turned or mirrored, and an image with nothing to show draws no quad.
TEST(Render, ImagesFromFilesLeaveOutTheirTransparentMarginAndLookTheSame) {
    TempDir dir;
    KSContext::reset();
    KSContext::current().data().setBaseDataPath(dir.path() + "/");
    // A 24 × 20 image: a soft blob in texels 7 … 14 across and 5 … 12 down, nothing around it.
    auto blob = Bitmap::init_empty(KSMakeSize(24, 20));
    for (int y = 5; y <= 12; ++y) {
        for (int x = 7; x <= 14; ++x) {
            const auto alpha = static_cast<std::uint32_t>(60 + 20 * (x - 7) + 5 * (y - 5));
            blob->getPixels()[y * 24 + x] = alpha << 24 | 0x00E08040u;
        }
    }
    ASSERT_EQ(blob->saveToFile(dir.file("blob.png")), "");
    ASSERT_EQ(Bitmap::init_empty(KSMakeSize(8, 8))->saveToFile(dir.file("empty.png")), "");

    RenderFixture f(KSMakeSize(160, 120), 160, 120);
    auto image = f.render->loadImage("blob.png");
    ASSERT_TRUE(image);
    // One texel more on each side, in fractions of the image between its first and last inner texels.
    const KSRect visible = image->visiblePart();
    EXPECT_FLOAT_EQ(visible.origin.x, 5.0f / 22.0f);
    EXPECT_FLOAT_EQ(visible.origin.y, 3.0f / 18.0f);
    EXPECT_FLOAT_EQ(visible.size.width, 10.0f / 22.0f);
    EXPECT_FLOAT_EQ(visible.size.height, 10.0f / 18.0f);

    auto picture = [&] {
        f.render->begin();
        f.render->setColor(KSMakeColor(0xFF203040u));
        f.render->drawRect(KSMakeRect(0, 0, 160, 120));
        f.render->setColor(KSMakeColor(0xFFFFFFFFu));
        f.render->setImageData(image.get());
        f.render->drawRect(KSMakeRect(4, 4, 72, 60)); // whole, three times as large
        f.render->setImageData(image.get(), KSMakeRect(0.5f, 0.25f, 0.5f, 0.75f));
        f.render->drawRect(KSMakeRect(80, 4, 40, 50)); // a part reaching into the blob
        f.render->setImageData(image.get(), KSMakeRect(1, 0, -1, 1));
        f.render->drawRect(KSMakeRect(4, 64, 48, 40)); // mirrored
        f.render->push();
        f.render->translate(KSMakePoint(120, 90));
        f.render->rotate(30);
        f.render->setImageData(image.get());
        f.render->drawRect(KSMakeRect(-24, -20, 48, 40)); // turned
        f.render->pop();
        f.render->end();
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(f.device->readFrame(pixels, width, height));
        return pixels;
    };
    const std::vector<std::uint32_t> trimmed = picture();
    image->setVisiblePart(KSMakeRect(0, 0, 1, 1));
    f.device->invalidate();
    const std::vector<std::uint32_t> whole = picture();
    ASSERT_EQ(trimmed.size(), whole.size());
    // The shrunk quads interpolate their texture coordinates from other corners, so the filter's 8-bit
    // weights may round differently: a channel moves by a step or two, never more (a texel left out would
    // change a pixel by the blob's whole alpha).
    int worst = 0;
    std::size_t blob_pixels = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            worst = std::max(worst, std::abs(static_cast<int>((trimmed[i] >> shift) & 0xFF) -
                                             static_cast<int>((whole[i] >> shift) & 0xFF)));
        }
        blob_pixels += whole[i] != 0xFF203040u ? 1 : 0;
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(blob_pixels, 500u); // the blobs are there

    auto empty = f.render->loadImage("empty.png");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->visiblePart().size.width, 0.0f);
    auto background = [&](const ImageData* over) {
        f.render->begin();
        f.render->setColor(KSMakeColor(0xFF203040u));
        f.render->drawRect(KSMakeRect(0, 0, 160, 120));
        if (over != nullptr) {
            f.render->setColor(KSMakeColor(0xFFFFFFFFu));
            f.render->setImageData(over);
            f.render->drawRect(KSMakeRect(10, 10, 80, 80));
            f.render->setImageData(nullptr);
        }
        f.render->end();
    };
    background(nullptr);
    const std::uint64_t presented = f.device->presentedFrames();
    background(empty.get());
    EXPECT_EQ(f.device->presentedFrames(), presented) << "the transparent image drew a quad";
    KSContext::reset();
}
