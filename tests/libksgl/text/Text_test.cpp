#include "text/Text.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "app/DirectorResources.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "support/FontFixture.h"

namespace {
class TextTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(1024, 768));
        writeTestFont(*this);
    }

    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(Director::device()->readFrame(pixels, width, height));
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    void draw(Scene& scene) {
        Director::render()->begin();
        scene.frame(0.0f);
        Director::render()->end();
    }
};
} // namespace

TEST_F(TextTest, WrapsWordsAndDrawsLinesALineHeightApart) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <text name="t" x="100" y="50" w="50" line_height="20" text="AB AB AB AB AB"/>
      </scene>)");
    auto* text = dynamic_cast<Text*>(scene->getChildByName("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isWrapped()); // the font comes from the scene, known once the text is attached
    draw(*scene);
    EXPECT_EQ(text->lines(), (std::vector<std::string>{"AB AB", "AB AB", "AB"}));
    // The first glyph "A" of each line: at (x + 1, y + 2), 8 × 12.
    for (int line = 0; line < 3; ++line) {
        EXPECT_EQ(pixel(104, 57 + line * 20), 0xFFFFFFFFu) << line;
    }
    EXPECT_EQ(pixel(104, 57 + 60), 0xFF000000u);
}

TEST_F(TextTest, SplittingRules) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <text name="two_spaces" font="fonts/test.xml" x="0" y="0" w="100" line_height="10" text="AB  AB"/>
        <text name="too_wide" font="fonts/test.xml" x="0" y="0" w="10" line_height="10" text="ABAB B"/>
      </scene>)");
    EXPECT_EQ(dynamic_cast<Text*>(scene->getChildByName("two_spaces"))->lines(), (std::vector<std::string>{"AB  AB"}));
    // A first word wider than the rectangle leaves the first line empty.
    EXPECT_EQ(dynamic_cast<Text*>(scene->getChildByName("too_wide"))->lines(),
              (std::vector<std::string>{"", "ABAB", "B"}));
}

TEST_F(TextTest, AlignmentAnchors) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <text x="200" y="100" text="A" align="right"/>
        <text x="300" y="100" text="A" align="center"/>
        <text x="400" y="100" w="100" line_height="20" text="A" align="right"/>
      </scene>)");
    draw(*scene);
    // Right: the text (9 wide) ends at x = 200, so "A" starts at 191, its picture at 192 … 199.
    EXPECT_EQ(pixel(195, 105), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(201, 105), 0xFF000000u);
    // Centre with width 0: centred on x = 300, from 295.5.
    EXPECT_EQ(pixel(300, 105), 0xFFFFFFFFu);
    // Wrapped lines end at the same left edge x.
    EXPECT_EQ(pixel(395, 105), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(402, 105), 0xFF000000u);
}

TEST_F(TextTest, WrappedLinesTakeTheColourTwice) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <text x="100" y="100" text="A" color="ffffff80"/>
        <text x="200" y="100" w="100" line_height="20" text="A" color="ffffff80"/>
      </scene>)");
    draw(*scene);
    EXPECT_EQ(pixel(104, 107), 0xFF808080u);
    EXPECT_EQ(pixel(204, 107), 0xFF404040u);
}

TEST_F(TextTest, OneLineFollowsTheLocaleWrappedLinesKeepTheirs) {
    write("de.plist.xml", R"(<plist><dict><key>A</key><string>B</string></dict></plist>)");
    Director::loadLocale("de", data.file("de.plist.xml"));
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <text name="wrapped" font="fonts/test.xml" x="0" y="0" w="100" line_height="20" text="A"/>
      </scene>)");
    auto* wrapped = dynamic_cast<Text*>(scene->getChildByName("wrapped"));
    EXPECT_EQ(wrapped->lines(), (std::vector<std::string>{"A"}));
    Director::setLocale("de");
    EXPECT_EQ(wrapped->lines(), (std::vector<std::string>{"A"})); // until the text is set again
    wrapped->setText("A");
    EXPECT_EQ(wrapped->lines(), (std::vector<std::string>{"B"}));
}

TEST_F(TextTest, NoFontDrawsNothing) {
    auto scene = sceneFrom(R"(<scene><text x="0" y="0" text="AB"/></scene>)");
    Director::render()->begin();
    scene->frame(0.0f);
    EXPECT_EQ(Director::render()->currentRects(), 0u);
    Director::render()->end();
}
