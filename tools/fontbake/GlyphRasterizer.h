#pragma once
// Turns the characters of a font recipe into finished glyph pictures: FreeType renders the
// anti-aliased outline, then the recipe's fill colour, baked outline and drop shadow are composed
// around it. Also draws the font's replacement glyph and reads the typeface's kerning.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontRecipe.h"

// One finished glyph: straight-alpha pixels 0xAARRGGBB, already trimmed to its ink and framed by
// the recipe's transparent padding.
struct GlyphImage {
    std::uint32_t code = 0;
    int width = 0; // 0 × 0 for characters without ink (spaces)
    int height = 0;
    std::vector<std::uint32_t> argb;
    int left = 0;    // x of the picture's left edge, from the pen
    int top = 0;     // y of the picture's top edge, from the baseline (negative above it)
    int advance = 0; // how far the pen moves after this glyph, whole pixels, tracking included
    int face = 0;    // 0: the recipe's face; 1...: its fallbacks in order
};

// Coverage of one glyph before styling: values 0...1, `width` × `height`, placed like GlyphImage.
struct GlyphMask {
    int width = 0;
    int height = 0;
    std::vector<float> alpha;
    int left = 0;
    int top = 0;
};

struct FontMetrics {
    int ascender = 0;   // pixels above the baseline, rounded as the hinting does
    int descender = 0;  // pixels below the baseline, positive
    int line_gap = 0;   // the typeface's distance between baselines, pixels
    int cap_height = 0; // height of "H"
    std::string name;   // "Family Style"
};

class GlyphRasterizer {
public:
    GlyphRasterizer();
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Opens the recipe's typefaces at its size. False (with `error`) when one cannot be opened.
    bool open(const FontRecipe& recipe, std::string& error);

    const FontMetrics& metrics() const { return metrics_; }

    // The styled glyph of `code`, from the first typeface that has it; nothing when none has it.
    std::optional<GlyphImage> render(std::uint32_t code);

    // The glyph shown for characters the font lacks: a rounded box with a question mark cut out of
    // it, cap-high, standing on the baseline, in the font's style. Its code is U+FFFD.
    GlyphImage renderReplacement();

    // The typeface's kerning between two characters, whole pixels; 0 when either comes from a
    // fallback or the typeface has no kerning table FreeType can read.
    int kerning(std::uint32_t first, std::uint32_t second) const;
    bool hasKerning() const;

    // The coverage of `code` in the face that has it, as FreeType renders it with the recipe's
    // hinting, and the pen advance before tracking. Nothing when no typeface has the character.
    std::optional<GlyphMask> coverage(std::uint32_t code, int* advance = nullptr, int* face = nullptr);

    // The colour (0xRRGGBB) of fully transparent pixels: the outermost colour of the style, so that
    // bilinear filtering at a glyph's edge blends towards a colour of the glyph, never towards black.
    std::uint32_t edgeColor() const;

    // Applies the recipe's fill, outline and shadow to a coverage mask.
    GlyphImage style(const GlyphMask& mask) const;

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
    FontRecipe recipe_;
    FontMetrics metrics_;
};

// FreeType load flags for a hinting setting (shared with the tests that compare advances).
int KSFontLoadFlags(FontHinting hinting);
