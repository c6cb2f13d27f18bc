/*
 * Bakes small fonts into a temporary folder and reads the results back with BakedFont, so the
 * description, its pages and the reported summary are checked against each other. KSBakeFont
 * returns an empty string on success and a message otherwise, and both outcomes are covered. The
 * cases start from one small recipe or a short one of their own, and need the DejaVu and Lato
 * typefaces installed at fixed system paths.
 */
#include "FontBaker.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "BakedFont.h"
#include "support/TestSupport.h"

namespace {

// A recipe that bakes as it stands, so a test that changes one setting knows that this setting
// caused the result. It carries the 95 printable ASCII characters.
FontRecipe smallRecipe() {
    FontRecipe r;
    r.face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    r.size = 24;
    for (std::uint32_t c = 0x20; c <= 0x7E; ++c) {
        r.chars.push_back(c);
    }
    // The digits have equal advances in this typeface, which a tabular set needs to be accepted.
    r.tabular = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    r.page_width = 96; // small pages, so the font needs several
    r.page_height = 96;
    return r;
}

} // namespace

// Bakes twice to the same path, first with small pages and then with large ones, because stale
// pages can only show up on a second bake.
TEST(FontBaker, WritesPagesBesideTheDescriptionAndRemovesStaleOnes) {
    TempDir dir;
    const std::string xml = dir.file("fonts/tiny.xml");
    BakeSummary summary;
    ASSERT_EQ(KSBakeFont(smallRecipe(), xml, &summary), "");
    // At least three pages are required here so that tiny_1.png and tiny_2.png surely existed
    // before the second bake; otherwise their absence at the end would prove nothing.
    ASSERT_GE(summary.page_files.size(), 3u);
    EXPECT_EQ(summary.glyphs, 95 + 1); // ASCII and the replacement glyph
    for (std::size_t p = 0; p < summary.page_files.size(); ++p) {
        EXPECT_EQ(summary.page_files[p], dir.file("fonts/tiny_" + std::to_string(p) + ".png"));
        EXPECT_TRUE(std::filesystem::exists(summary.page_files[p]));
    }
    BakedFont font;
    std::string error;
    ASSERT_TRUE(font.load(xml, error)) << error;
    EXPECT_EQ(font.pages().size(), summary.page_files.size());

    // A bake with larger pages needs one page: the pages of the earlier bake go.
    FontRecipe roomy = smallRecipe();
    roomy.page_width = roomy.page_height = 510;
    ASSERT_EQ(KSBakeFont(roomy, xml, &summary), "");
    // The summary object is used again, so a count of one also shows that the bake replaces the
    // old page list instead of adding to it.
    EXPECT_EQ(summary.page_files.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("fonts/tiny_1.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("fonts/tiny_2.png")));
}

TEST(FontBaker, FallbackTypefaceFillsGapsWithoutKerning) {
    TempDir dir;
    FontRecipe r;
    // Lato has no Armenian and no card suits; the fallback has both.
    r.face = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";
    r.fallbacks = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    r.size = 20;
    r.chars = {'A', 'V', 0x531, 0x2665};
    BakeSummary summary;
    ASSERT_EQ(KSBakeFont(r, dir.file("f.xml"), &summary), "");
    BakedFont font;
    std::string error;
    ASSERT_TRUE(font.load(dir.file("f.xml"), error)) << error;
    for (std::uint32_t c : {0x531u, 0x2665u}) {
        ASSERT_TRUE(font.glyphs().count(c));
        EXPECT_GT(font.glyphs().at(c).width, 0);
        // Kernings are keyed by the second character, so this looks for pairs of A followed by a
        // fallback glyph.
        EXPECT_EQ(font.glyphs().at('A').kernings.count(c), 0u);
    }
    EXPECT_EQ(font.glyphs().at('A').kernings.count('V'), 1u); // kerning within the face stays
}

TEST(FontBaker, RefusesFontsItCannotMakeRight) {
    TempDir dir;
    // The error need only contain error_part, so the wording around it may change freely.
    struct Case {
        const char* what;
        FontRecipe recipe;
        std::string error_part;
    };
    FontRecipe missing_char = smallRecipe();
    missing_char.chars.push_back(0x4E00); // a CJK ideograph: not in the typeface
    FontRecipe uneven = smallRecipe();
    // A narrow and a wide letter cannot share one advance.
    uneven.tabular = {'i', 'W'};
    FontRecipe no_face = smallRecipe();
    no_face.face = dir.file("none.ttf");
    FontRecipe tiny_page = smallRecipe();
    tiny_page.page_width = tiny_page.page_height = 16;
    FontRecipe tight = smallRecipe();
    tight.spacing = 0; // cells would be sampled past the page's edge
    const Case cases[] = {
        {"missing character", missing_char, "U+4E00"},
        {"uneven tabular", uneven, "tabular"},
        {"no typeface", no_face, "none.ttf"},
        {"page too small", tiny_page, "does not fit"},
        {"no spacing", tight, "spacing"},
    };
    for (const Case& c : cases) {
        // Each case has its own path, so a description left behind by one refused bake cannot be
        // mistaken for another's.
        const std::string xml = dir.file(std::string(c.what) + ".xml");
        const std::string error = KSBakeFont(c.recipe, xml);
        EXPECT_NE(error.find(c.error_part), std::string::npos) << c.what << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(xml)) << c.what;
    }
}
