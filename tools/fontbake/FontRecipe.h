#pragma once
// A font recipe: how one bitmap font of the game is baked from a typeface. Recipes are small text
// files in art/fonts/ (one setting per line, "#" starts a comment); the format is described in
// docs/fonts.md.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Which grid fitting FreeType applies to the outlines before they are rasterised.
enum class FontHinting { none, light, normal };

struct FontRecipe {
    std::string face;                   // path of the typeface file
    std::vector<std::string> fallbacks; // typefaces asked, in order, for characters the face lacks
    int size = 0;                       // pixel size of the em
    FontHinting hinting = FontHinting::light;
    std::vector<std::uint32_t> chars; // every character to bake, ascending, without repeats

    std::uint32_t fill_top = 0xFFFFFFFF;    // glyph colour (0xAARRGGBB) at the top of the line...
    std::uint32_t fill_bottom = 0xFFFFFFFF; // ...and at the baseline; equal for a plain colour

    float outline_radius = 0; // baked outline around the glyph, in pixels; 0 for none
    std::uint32_t outline_color = 0xFF000000;

    int shadow_dx = 0; // offset of the drop shadow, in whole pixels
    int shadow_dy = 0;
    float shadow_blur = 0;    // standard deviation of the shadow's softening, in pixels
    float shadow_opacity = 0; // 0 for no shadow
    std::uint32_t shadow_color = 0xFF000000;

    int tracking = 0;                   // extra pixels added to every advance
    std::vector<std::uint32_t> tabular; // characters that must share one advance and carry no kerning
    bool kerning = true;                // take kerning pairs from the typeface
    int padding = 1;                    // transparent pixels kept around each glyph inside its cell
    int spacing = 2;                    // empty pixels between cells and along the page edges
    int page_width = 510;               // largest page picture
    int page_height = 510;
    int line_height = 0; // 0: from the typeface's metrics and the effects

    bool hasOutline() const { return outline_radius > 0; }
    bool hasShadow() const { return shadow_opacity > 0; }
};

// Reads the recipe text. Relative paths ("face", "fallback", "charset") are resolved against
// `folder`. On error returns nothing and sets `error` to "line N: what is wrong".
std::optional<FontRecipe> KSParseFontRecipe(const std::string& text, const std::string& folder,
                                            std::string& error);

// Reads the recipe file at `path`; relative paths in it are taken from the file's folder.
std::optional<FontRecipe> KSLoadFontRecipe(const std::string& path, std::string& error);

// Parses a list of characters: hexadecimal code points ("20AC") and ranges ("0020-007E") separated
// by white space; "#" starts a comment that runs to the end of the line. Appends to `out`.
bool KSParseCharList(const std::string& text, std::vector<std::uint32_t>& out, std::string& error);
