/*
 * Renders single glyphs with GlyphRasterizer and compares them pixel by pixel with FreeType's own
 * output, or by their bounds and colours where effects are added. The recipes and the direct
 * FreeType call share one typeface and size, which the comparison depends on. Positions are
 * relative to the pen on the baseline with y growing downwards, so rows above the baseline are
 * negative.
 */
#include "GlyphRasterizer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// No outline, shadow or tracking is set here, so a glyph should be bare coverage. The padding of
// one is what the border checks below count on.
FontRecipe plainRecipe() {
    FontRecipe r;
    r.face = kFace;
    r.size = 20;
    r.chars = {'A', 'g'};
    r.padding = 1;
    return r;
}

// Pixels are stored row by row without gaps, with alpha in the top byte. The caller must keep x
// and y inside the image.
std::uint32_t alphaAt(const GlyphImage& g, int x, int y) {
    return g.argb[static_cast<std::size_t>(y) * g.width + x] >> 24;
}

// FreeType's own rendering of a character, for comparison.
struct Reference {
    // Left and top place the first coverage pixel relative to the pen, in the same directions as
    // GlyphImage, so the two can be subtracted directly.
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<unsigned char> coverage;
};

// If the typeface cannot be opened, this records a failure and returns an empty reference, since a
// helper that returns a value cannot use ASSERT.
Reference freetype(std::uint32_t code, int size) {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    Reference out;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFace, 0, &face) != 0) {
        ADD_FAILURE() << "FreeType cannot open " << kFace;
        return out;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    // Light hinting must match what the rasterizer uses for a recipe that leaves hinting alone;
    // another mode would change the coverage and fail the exact comparison.
    FT_Load_Char(face, code, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT);
    const FT_Bitmap& b = face->glyph->bitmap;
    out.left = face->glyph->bitmap_left;
    // FreeType measures bitmap_top upwards from the baseline, so the sign is turned.
    out.top = -face->glyph->bitmap_top;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    // Advances come in 64ths of a pixel, and adding 32 rounds to the nearest: 864 is 13.5 pixels,
    // and 896 >> 6 gives 14.
    out.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    for (int y = 0; y < out.rows; ++y) {
        // Rows are copied one at a time because the pitch can be larger than the width. The copy
        // has to be made before the face is freed, as the bitmap belongs to it.
        out.coverage.insert(out.coverage.end(), b.buffer + y * b.pitch, b.buffer + y * b.pitch + out.width);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

} // namespace

TEST(GlyphRasterizer, PlainGlyphIsWhiteFreeTypeCoverageInsideItsPadding) {
    GlyphRasterizer raster;
    std::string error;
    ASSERT_TRUE(raster.open(plainRecipe(), error)) << error;
    // The g reaches below the baseline, which the A does not.
    for (std::uint32_t code : {U'A', U'g'}) {
        std::optional<GlyphImage> g = raster.render(code);
        ASSERT_TRUE(g);
        Reference ref = freetype(code, 20);
        EXPECT_EQ(g->advance, ref.advance);
        for (int y = 0; y < g->height; ++y) {
            for (int x = 0; x < g->width; ++x) {
                // Moves a pixel of the padded image into the reference bitmap. With one pixel of
                // padding, x = 0 gives fx = −1, which lies outside and must be transparent.
                const int fx = g->left + x - ref.left;
                const int fy = g->top + y - ref.top;
                const bool inside = fx >= 0 && fy >= 0 && fx < ref.width && fy < ref.rows;
                const std::uint32_t expected =
                    inside ? ref.coverage[static_cast<std::size_t>(fy) * ref.width + fx] : 0u;
                ASSERT_EQ(alphaAt(*g, x, y), expected) << char(code) << " at " << x << "," << y;
                // The colour is checked on clear pixels too: they must be white with zero alpha.
                EXPECT_EQ(g->argb[static_cast<std::size_t>(y) * g->width + x] & 0xFFFFFF, 0xFFFFFFu);
            }
        }
        // Trimmed to the ink plus one transparent pixel on each side.
        for (int x = 0; x < g->width; ++x) {
            EXPECT_EQ(alphaAt(*g, x, 0), 0u);
            EXPECT_EQ(alphaAt(*g, x, g->height - 1), 0u);
        }
        bool ink_in_second_row = false;
        for (int x = 0; x < g->width; ++x) {
            ink_in_second_row = ink_in_second_row || alphaAt(*g, x, 1) > 0;
        }
        // With the first row clear and ink in the second, the top padding is exactly one pixel.
        EXPECT_TRUE(ink_in_second_row);
    }
    EXPECT_FALSE(raster.render(0x4E00)); // not in the typeface
}

TEST(GlyphRasterizer, OutlineAndShadowSurroundTheWhiteFace) {
    FontRecipe recipe = plainRecipe();
    recipe.outline_radius = 2;
    recipe.outline_color = 0xFF3B2A1E;
    recipe.shadow_dx = 2;
    recipe.shadow_dy = 3;
    recipe.shadow_blur = 1;
    recipe.shadow_opacity = 0.5f;
    recipe.shadow_color = 0xFF3B2A1E;
    GlyphRasterizer raster;
    std::string error;
    ASSERT_TRUE(raster.open(recipe, error)) << error;
    std::optional<GlyphImage> g = raster.render('A');
    ASSERT_TRUE(g);
    Reference ref = freetype('A', 20);
    // The outline adds two pixels on the top and left; the shadow reaches further right and down.
    EXPECT_EQ(g->left, ref.left - 2 - 1);
    // The margin is outline 2 plus padding 1. The shadow is moved down by 3, so it does not raise
    // the top edge.
    EXPECT_EQ(g->top, ref.top - 2 - 1);
    // To the right come outline 2, shadow offset 2 and padding 1, so at least 5 pixels; downwards
    // 2 + 3 + 1 = 6. These are lower bounds because the blur may spread further.
    EXPECT_GE(g->left + g->width, ref.left + ref.width + 2 + 2 + 1);
    EXPECT_GE(g->top + g->height, ref.top + ref.rows + 2 + 3 + 1);
    int white = 0, brown = 0;
    for (std::uint32_t p : g->argb) {
        // Only fully opaque pixels of the exact colours count, so smoothed edges and the
        // half-opaque shadow by itself add to neither number.
        if (p == 0xFFFFFFFFu) {
            ++white;
        } else if (p == 0xFF3B2A1Eu) {
            ++brown;
        }
    }
    EXPECT_GT(white, 10);
    EXPECT_GT(brown, 10);
    // Transparent pixels carry the outermost colour, so filtering never blends towards black.
    EXPECT_EQ(g->argb.front(), 0x003B2A1Eu);
}

TEST(GlyphRasterizer, ReplacementIsACapHighBoxWithAQuestionMarkCutOut) {
    GlyphRasterizer raster;
    std::string error;
    ASSERT_TRUE(raster.open(plainRecipe(), error)) << error;
    GlyphImage box = raster.renderReplacement();
    EXPECT_EQ(box.code, 0xFFFDu);
    const int cap = raster.metrics().cap_height;
    EXPECT_GT(cap, 10);
    // One pixel of padding around a box from the cap height down to the baseline.
    EXPECT_EQ(box.top, -cap - 1);
    // The box stands on the baseline at 0 with one padding row below. For a cap height of 15, top
    // is −16 and height 17, which sum to 1.
    EXPECT_EQ(box.top + box.height, 1);
    // Width less 2 is the box without its padding, so neighbouring boxes do not touch.
    EXPECT_GT(box.advance, box.width - 2);
    // Rounded: the corner pixel is fainter than the middle of the top edge.
    EXPECT_LT(alphaAt(box, 1, 1), alphaAt(box, box.width / 2, 1));
    EXPECT_EQ(alphaAt(box, box.width / 2, 1), 255u);
    // The question mark is a hole: clear pixels inside the box, away from its edges.
    int holes = 0;
    // Starting at 3 skips the padding and two pixels of the box's edge, so the rounded corners are
    // less likely to pass for holes.
    for (int y = 3; y < box.height - 3; ++y) {
        for (int x = 3; x < box.width - 3; ++x) {
            holes += alphaAt(box, x, y) < 64 ? 1 : 0;
        }
    }
    // More than a tenth of the inner area must be nearly clear: for a 13 × 17 image that is 7 × 11
    // = 77 pixels, so at least 8.
    EXPECT_GT(holes, (box.width - 6) * (box.height - 6) / 10);
}
