/*
 * Checks text measurement, glyph placement, the fallback for missing characters, and conversion
 * between UTF-8 and UTF-16. The font tests share a small font that the fixture writes to disk and
 * then loads through Director, so the expected numbers follow from that font's metrics.
 */
#include "text/Font.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "support/FontFixture.h"

namespace {
class FontTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(64, 48));
        // The font file has to exist before getFont reads it.
        writeTestFont(*this);
        font = Director::getFont("fonts/test.xml");
    }
    Ref<Font> font;
};
} // namespace

TEST_F(FontTest, AdvanceIsXadvanceLessXoffsetPlusKerning) {
    EXPECT_FLOAT_EQ(font->width(""), 0.0f);
    EXPECT_FLOAT_EQ(font->width("A"), 9.0f); // 10 − 1
    EXPECT_FLOAT_EQ(font->width("AV"), 9.0f + 9.0f - 2.0f);
    EXPECT_FLOAT_EQ(font->width("VA"), 9.0f + 9.0f); // the kerning is for A followed by V only
    EXPECT_FLOAT_EQ(font->width("A B"), 9.0f + 4.0f + 8.0f);
}

TEST_F(FontTest, GlyphPlacementAndTextureRectangle) {
    const Glyph* a = font->glyphFor('A');
    ASSERT_NE(a, nullptr);
    // The glyph's pixel rectangle (10, 20, 8, 12) is divided by the 64 × 32 texture size.
    EXPECT_EQ(a->trect(), KSMakeRect(10.0f / 64, 20.0f / 32, 8.0f / 64, 12.0f / 32));
    // The glyph's offset (1, 2) is added to the pen position (5, 0).
    EXPECT_EQ(a->getRect(KSMakePoint(5, 0)), KSMakeRect(6, 2, 8, 12));
    EXPECT_FLOAT_EQ(font->lineHeight(), 12.0f);
    EXPECT_EQ(Director::getFont("fonts/test.xml"), font); // cached by file name
}

TEST_F(FontTest, MissingCharactersUseTheReplacementGlyph) {
    EXPECT_FALSE(font->hasGlyph(0x416)); // Ж
    EXPECT_EQ(font->glyphFor(0x416), font->glyphFor(0xFFFD));
    EXPECT_FLOAT_EQ(font->width("\xD0\x96"), 7.0f);
    // "Z" is missing too, so two replacement glyphs of 7 are added.
    EXPECT_FLOAT_EQ(font->width("Z\xD0\x96"), 14.0f);
}

TEST_F(FontTest, DrawsOneQuadPerCharacter) {
    Director::render()->begin();
    font->draw("AVB");
    // Read before end(), while the batch is still open.
    EXPECT_EQ(Director::render()->currentRects(), 3u);
    Director::render()->end();
}

TEST(FontText, Utf16RoundTrip) {
    const std::string text = "Zoë Юлия Ελένη 🎲";
    std::u16string wide = KSWideChars(text);
    EXPECT_EQ(wide.size(), 17u); // the die takes two units
    EXPECT_EQ(KSUtf8(wide), text);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(KSWideChars("a\xFF"
                          "b"),
              u"a\uFFFD"
              "b");
    // These are two bytes of a three-byte sequence, and they give one U+FFFD apiece.
    EXPECT_EQ(KSWideChars("\xE2\x82"), u"\uFFFD\uFFFD"); // cut short
}
