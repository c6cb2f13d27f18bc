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
    auto* two_spaces = dynamic_cast<Text*>(scene->getChildByName("two_spaces"));
    auto* too_wide = dynamic_cast<Text*>(scene->getChildByName("too_wide"));
    ASSERT_NE(two_spaces, nullptr);
    ASSERT_NE(too_wide, nullptr);
    EXPECT_EQ(two_spaces->lines(), (std::vector<std::string>{"AB  AB"}));
    // A first word wider than the rectangle leaves the first line empty.
    EXPECT_EQ(too_wide->lines(), (std::vector<std::string>{"", "ABAB", "B"}));
}

TEST_F(TextTest, BreaksAtEveryWhiteSpaceButTheNoBreakSpaces) {
    // "AB" is 17 wide and "AB AB" 38: a box of 30 holds one word a line.
    struct Case {
        const char* name;
        std::string separator;
        bool breaks;
    };
    const Case cases[] = {
        {"space", " ", true},
        {"tab", "\t", true},
        {"line feed", "\n", true},
        {"vertical tab", "\v", true},
        {"form feed", "\f", true},
        {"carriage return", "\r", true},
        {"next line U+0085", "\u0085", true},
        {"ogham space mark U+1680", "\u1680", true},
        {"en quad U+2000", "\u2000", true},
        {"em space U+2003", "\u2003", true},
        {"thin space U+2009", "\u2009", true},
        {"hair space U+200A", "\u200A", true},
        {"line separator U+2028", "\u2028", true},
        {"paragraph separator U+2029", "\u2029", true},
        {"medium mathematical space U+205F", "\u205F", true},
        {"ideographic space U+3000", "\u3000", true},
        {"no-break space U+00A0", "\u00A0", false},
        {"figure space U+2007", "\u2007", false},
        {"narrow no-break space U+202F", "\u202F", false},
        {"zero width space U+200B is no white space", "\u200B", false},
        {"ideographic full stop U+3002 is no space", "\u3002", false},
    };
    for (const Case& c : cases) {
        auto text = KSMake<Text>();
        text->initWithRect(KSMakeRect(0, 0, 30, 10));
        text->setLineHeight(10.0f);
        text->setFont(Director::getFont("fonts/test.xml"));
        const std::string joined = "AB" + c.separator + "AB";
        text->setText(joined);
        if (c.breaks) {
            EXPECT_EQ(text->lines(), (std::vector<std::string>{"AB", "AB"})) << c.name;
        } else {
            // One word, wider than the box: the first line stays empty and the word goes whole to the next.
            EXPECT_EQ(text->lines(), (std::vector<std::string>{"", joined})) << c.name;
        }
    }
    // Runs of mixed separators give empty words, as runs of spaces do.
    auto text = KSMake<Text>();
    text->initWithRect(KSMakeRect(0, 0, 100, 10));
    text->setLineHeight(10.0f);
    text->setFont(Director::getFont("fonts/test.xml"));
    text->setText("AB\u3000\u2028AB");
    EXPECT_EQ(text->lines(), (std::vector<std::string>{"AB  AB"}));
    text->setText("AB\u00A0B AB");
    EXPECT_EQ(text->lines(), (std::vector<std::string>{"AB\u00A0B AB"}));
}

TEST_F(TextTest, TextExactlyAsWideAsItsBoxStaysOnOneLine) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <text name="exact" x="0" y="0" w="38" line_height="10" text="AB AB"/>
        <text name="short" x="0" y="0" w="37" line_height="10" text="AB AB"/>
      </scene>)");
    auto* exact = dynamic_cast<Text*>(scene->getChildByName("exact"));
    auto* one_short = dynamic_cast<Text*>(scene->getChildByName("short"));
    ASSERT_NE(exact, nullptr);
    ASSERT_NE(one_short, nullptr);
    Director::render()->begin();
    scene->frame(0.0f); // the scene's font reaches the texts once they are attached
    Director::render()->end();
    EXPECT_EQ(exact->lines(), (std::vector<std::string>{"AB AB"}));
    EXPECT_EQ(one_short->lines(), (std::vector<std::string>{"AB", "AB"}));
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

TEST_F(TextTest, ALineThatShrinksToFitIsDrawnJustSmallEnough) {
    // "AAAA" is 36 px wide (9 per "A"); in a box of 18 it is drawn at half its size, from the box's left
    // edge and about the middle of its 12 px line. Without fit="shrink", or when it fits, at full size.
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <text name="shrunk" x="100" y="100" w="18" fit="shrink" text="AAAA"/>
        <text name="full" x="100" y="200" w="18" text="AAAA"/>
        <text name="fits" x="100" y="300" w="100" fit="shrink" text="AAAA" align="center"/>
      </scene>)");
    auto* shrunk = dynamic_cast<Text*>(scene->getChildByName("shrunk"));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(shrunk->shrinksToFit());
    EXPECT_FLOAT_EQ(shrunk->fitScale(36.0f), 0.5f);
    EXPECT_FLOAT_EQ(shrunk->fitScale(18.0f), 1.0f);
    draw(*scene);
    // Shrunk: the first "A" at (100.5, 104), 4 × 6; the last one ends at 118; nothing past the box.
    EXPECT_EQ(pixel(102, 106), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(116, 106), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(102, 111), 0xFF000000u) << "half the glyph's height";
    EXPECT_EQ(pixel(121, 106), 0xFF000000u);
    // Full size: 100 … 136, 12 high.
    EXPECT_EQ(pixel(130, 207), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(102, 212), 0xFFFFFFFFu);
    // Fitting: centred in its box (from 132) at full size.
    EXPECT_EQ(pixel(134, 307), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(130, 307), 0xFF000000u);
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
    ASSERT_NE(wrapped, nullptr);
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
