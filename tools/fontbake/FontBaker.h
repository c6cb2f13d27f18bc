#pragma once
// Bakes a font recipe into the engine's bitmap-font files: an XML description (the element and
// attribute names of the AngelCode BMFont XML format) and its page pictures beside it.

#include <string>
#include <vector>

#include "FontRecipe.h"

struct BakeSummary {
    int glyphs = 0;
    int kernings = 0;
    std::vector<std::string> page_files; // full paths, in page order
};

// Where the engine should sample a glyph cell of `size` texels that starts at texel `start` on a
// page `page_size` texels long, expressed as the page coordinate to write into the font file.
//
// The engine draws a page as an atlas image and maps a sub-rectangle r of it to texture
// coordinates one texel in from each edge of the image (its inner (size − 2) texels), with the
// left/top edge half a texel further in to meet pixel centres on whole coordinates. Written as plain
// integers, cells near a page's top-left would be drawn a whole texel off (showing the column next
// to the glyph instead of its first one), and cells near the bottom-right a texel off the other
// way. The returned coordinate undoes that, so that the sample of every pixel of the glyph's quad
// falls within a third of a texel of the texel it stands for.
double KSAtlasCompensatedStart(int start, int size, int page_size);

// Bakes `recipe` into `xml_path` and `<xml stem>_<page>.png` beside it (page files left from an
// earlier bake with more pages are removed). Returns "" on success, else what went wrong.
std::string KSBakeFont(const FontRecipe& recipe, const std::string& xml_path, BakeSummary* summary = nullptr);
