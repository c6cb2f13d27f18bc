/*
 * Parses recipe texts with KSParseFontRecipe and checks the resulting fields, or the message when
 * the text is refused. One test sets many settings to values that can be told apart; the other
 * feeds single bad lines and incomplete recipes. The folder passed in is the base for relative
 * file names, so the first test needs a real one for its character set.
 */
#include "FontRecipe.h"

#include <fstream>
#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(FontRecipe, ReadsEverySetting) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the parser reads it.
    std::ofstream(dir.file("set.txt")) << "0041-0043  # A B C\n20AC\n";
    // Covers comments on their own line and after a value, runs of spaces, and relative and
    // absolute paths.
    const std::string text = "# a comment line\n"
                             "face   faces/main.ttf\n"
                             "fallback /usr/share/fonts/other.ttf   # absolute stays\n"
                             "size 32\n"
                             "hinting normal\n"
                             "charset set.txt\n"
                             "chars 0042 0030-0031\n"
                             "tabular 0030-0031\n"
                             "fill FFFFFF 80E0D0C0\n"
                             "outline 2.5 3B2A1E\n"
                             "shadow 2 -1 1.5 0.5 102030\n"
                             "tracking -1\n"
                             "kerning off\n"
                             "padding 0\n"
                             "spacing 3\n"
                             "page 256 128\n"
                             "line_height 40\n";
    std::string error;
    std::optional<FontRecipe> r = KSParseFontRecipe(text, dir.path(), error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->face, dir.path() + "/faces/main.ttf");
    EXPECT_EQ(r->fallbacks, std::vector<std::string>{"/usr/share/fonts/other.ttf"});
    EXPECT_EQ(r->size, 32);
    EXPECT_EQ(r->hinting, FontHinting::normal);
    // Sorted, each once.
    EXPECT_EQ(r->chars, (std::vector<std::uint32_t>{0x30, 0x31, 0x41, 0x42, 0x43, 0x20AC}));
    EXPECT_EQ(r->tabular, (std::vector<std::uint32_t>{0x30, 0x31}));
    // Six digits mean an opaque colour, so FFFFFF gains the alpha FF; eight digits bring their own
    // alpha first, here 80.
    EXPECT_EQ(r->fill_top, 0xFFFFFFFFu);
    EXPECT_EQ(r->fill_bottom, 0x80E0D0C0u);
    EXPECT_FLOAT_EQ(r->outline_radius, 2.5f);
    EXPECT_EQ(r->outline_color, 0xFF3B2A1Eu);
    EXPECT_EQ(r->shadow_dx, 2);
    EXPECT_EQ(r->shadow_dy, -1);
    EXPECT_FLOAT_EQ(r->shadow_blur, 1.5f);
    EXPECT_FLOAT_EQ(r->shadow_opacity, 0.5f);
    EXPECT_EQ(r->shadow_color, 0xFF102030u);
    EXPECT_EQ(r->tracking, -1);
    EXPECT_FALSE(r->kerning);
    EXPECT_EQ(r->padding, 0);
    EXPECT_EQ(r->spacing, 3);
    EXPECT_EQ(r->page_width, 256);
    EXPECT_EQ(r->page_height, 128);
    EXPECT_EQ(r->line_height, 40);
}

TEST(FontRecipe, ErrorsNameTheLine) {
    // A complete recipe of three lines, so the line added by each case is the fourth and is the
    // only thing wrong.
    const std::string head = "face f.ttf\nsize 18\nchars 0041\n";
    struct Case {
        std::string line;
        std::string error_start;
    };
    // The cases cover unknown names, values of the wrong form, and numbers out of range, such as
    // 1.5 in the shadow's opacity place. An outline without its colour is reported as an unknown
    // setting, not as a bad outline.
    const Case cases[] = {
        {"colour FFFFFF", "line 4: unknown setting"},
        {"size eighteen", "line 4: size"},
        {"size 2", "line 4: size"},
        {"hinting strong", "line 4: hinting"},
        {"chars 0041-", "line 4: bad character"},
        {"chars 0050-0041", "line 4: bad character"},
        {"chars 1F600", "line 4: bad character"}, // beyond 16-bit text units
        {"fill FFF", "line 4: fill"},
        {"outline 2", "line 4: unknown setting"},
        {"outline 9 000000", "line 4: outline"},
        {"shadow 2 2 1 1.5 000000", "line 4: shadow"},
        {"page 8 8", "line 4: page"},
        {"charset missing.txt", "line 4: cannot read"},
        {"spacing -1", "line 4: spacing"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(KSParseFontRecipe(head + c.line + "\n", "/nowhere", error)) << c.line;
        // Searching backwards from position 0 can only match at the start, so the message must
        // begin with the expected text.
        EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.line << " gave: " << error;
    }
    // Each text lacks one of the three required settings: face, size, then characters. No single
    // line is to blame, so only a message of some kind is expected.
    for (const char* incomplete :
         {"size 18\nchars 0041\n", "face f.ttf\nchars 0041\n", "face f.ttf\nsize 18\n"}) {
        std::string error;
        EXPECT_FALSE(KSParseFontRecipe(incomplete, "", error)) << incomplete;
        EXPECT_NE(error, "");
    }
}
