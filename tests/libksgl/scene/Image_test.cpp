/*
 * Checks images by drawing them into an offscreen window and reading single pixels back, and
 * checks hit tests on the alpha of a picture. Test pictures are generated with known colours and
 * saved under the fixture's data directory, where the scene XML then refers to them by relative
 * name. A picture must therefore be written before the scene is loaded, and the scene drawn before
 * a pixel is probed.
 */
#include "scene/Image.h"

#include <gtest/gtest.h>

#include "render/Bitmap.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "scene/Image9.h"
#include "support/SceneFixture.h"

namespace {
class ImageTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(1024, 768));
    }

    // Writes a picture of `width` × `height` whose pixel colour is given per position.
    template <class F> void picture(const std::string& relative, int width, int height, F color) {
        // Bitmap sizes are given as floats, hence the casts; the loops below stay in whole pixels.
        auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(width), static_cast<float>(height)));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Pixels are stored row by row with alpha in the top byte, the same layout that
                // pixel() reads back.
                bitmap->getPixels()[y * width + x] = color(x, y);
            }
        }
        std::string path = data.file(relative);
        // The path up to its last slash is the directory, which has to exist before the file can
        // be saved.
        KSCreateDirectories(path.substr(0, path.rfind('/')));
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(bitmap->saveToFile(path), "");
    }

    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        // EXPECT is used because the fatal ASSERT macros compile only in functions that return
        // void. Each call reads the whole frame again.
        EXPECT_TRUE(Director::device()->readFrame(pixels, width, height));
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    void drawOnce(Scene& scene) {
        Director::render()->begin();
        // A step of zero seconds draws the scene without advancing it.
        scene.frame(0.0f);
        Director::render()->end();
    }
};
} // namespace

TEST_F(ImageTest, TakesThePicturesSizeUnlessGivenOne) {
    picture("gfx/a.png", 30, 20, [](int, int) { return 0xFF00FF00u; });
    auto scene = sceneFrom(R"(<scene>
        <image name="natural" x="5" y="5" filename="gfx/a.png"/>
        <image name="stretched" x="5" y="5" w="90" h="10" filename="gfx/a.png"/>
        <image name="plain" x="200" y="0" w="10" h="10" color="ff0000"/>
      </scene>)");
    ASSERT_NE(scene->getChildByName("natural"), nullptr);
    EXPECT_EQ(scene->getChildByName("natural")->rect(), KSMakeRect(5, 5, 30, 20));
    ASSERT_NE(scene->getChildByName("stretched"), nullptr);
    EXPECT_EQ(scene->getChildByName("stretched")->rect(), KSMakeRect(5, 5, 90, 10));
    drawOnce(*scene);
    // x = 70 is past the natural image's right edge at 35, so only the stretched one, which
    // reaches 95, can have coloured it.
    EXPECT_EQ(pixel(70, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(205, 5), 0xFFFF0000u);
}

TEST_F(ImageTest, HalfTransparentBlackRectangle) {
    auto scene = sceneFrom(R"(<scene><image x="0" y="0" w="1024" h="768" color="ffffff"/></scene>)");
    auto shade = DisplayObject::make<Image>();
    shade->initWithRect(KSMakeRect(0, 0, 10, 10), KSMakeColor(0x80000000u));
    scene->addChild(shade);
    drawOnce(*scene);
    // Black with alpha 0x80 over white leaves 255 - 128 = 127, or 0x7F, in each colour channel.
    EXPECT_EQ(pixel(5, 5), 0xFF7F7F7Fu);
}

TEST_F(ImageTest, AlphaHitTestCountsPixelsAboveFive) {
    // Two pixels with alpha 5 and 6 lie on either side of the limit. Stretched to 20 units, each
    // covers 10.
    picture("gfx/hit.png", 2, 1, [](int x, int) { return x == 0 ? 0x05FFFFFFu : 0x06FFFFFFu; });
    auto scene = sceneFrom(R"(<scene>
        <image name="i" x="10" y="10" w="20" h="10" filename="gfx/hit.png" alphahittest="true"/>
        <image name="missing" x="10" y="10" w="20" h="10" filename="gfx/none.png" alphahittest="true"/>
      </scene>)");
    DisplayObject* image = scene->getChildByName("i");
    ASSERT_NE(image, nullptr);
    // The point is scaled back to the picture: (12 - 10) * 2 / 20 = 0.2 falls in pixel 0, while x
    // = 25 gives 1.5 and falls in pixel 1.
    EXPECT_FALSE(image->hitTest(KSMakePoint(12, 15))); // alpha 5
    EXPECT_TRUE(image->hitTest(KSMakePoint(25, 15)));  // alpha 6
    EXPECT_FALSE(image->hitTest(KSMakePoint(35, 15))); // outside
    EXPECT_FALSE(image->hitTest(KSMakePoint(30, 20))); // the far corner maps past the bitmap
    ASSERT_NE(scene->getChildByName("missing"), nullptr);
    // The same point hits the image with a picture. Without loaded pixels there is no alpha to
    // pass the test.
    EXPECT_FALSE(scene->getChildByName("missing")->hitTest(KSMakePoint(25, 15)));
}

TEST_F(ImageTest, NinePatchPieces) {
    // A 48 × 48 picture of nine 16 × 16 squares, each its own colour.
    const std::uint32_t colors[9] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u,
                                     0xFF600000u, 0xFF700000u, 0xFF800000u, 0xFF900000u};
    // Integer division picks the square: pixel (40, 20) is in row 1 and column 2, so it takes
    // colors[5].
    picture("gfx/nine.png", 48, 48, [&](int x, int y) { return colors[(y / 16) * 3 + x / 16]; });
    auto scene = sceneFrom(R"(<scene>
        <container x="100" y="100">
          <image9 name="n" x="50" y="50" w="200" h="100" corner="16" filename="gfx/nine.png">
            <image name="child" x="0" y="0" w="4" h="4" color="0000ff"/>
          </image9>
        </container>
      </scene>)");
    drawOnce(*scene);
    // Pieces are drawn from the parent's origin (100, 100), not from the object's position.
    struct Probe {
        int x, y;
        std::uint32_t color;
    } probes[] = {
        {108, 108, colors[0]}, {200, 108, colors[1]}, {292, 108, colors[2]},
        {108, 150, colors[3]}, {200, 150, colors[4]}, {292, 150, colors[5]},
        {108, 192, colors[6]}, {200, 192, colors[7]}, {292, 192, colors[8]},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixel(p.x, p.y), p.color) << p.x << "," << p.y;
    }
    // The child's origin is 100 + 50 = 150 on both axes and it is 4 wide, so (151, 151) is inside
    // it, over the centre piece.
    EXPECT_EQ(pixel(151, 151), 0xFF0000FFu); // the child stands at the object's own position
}
