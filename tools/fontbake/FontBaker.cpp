/*
 * Turns a font recipe into PNG pages and an XML description that BakedFont can read back.
 * KSBakeFont renders the characters, checks them, collects kerning pairs, packs the glyphs into
 * pages, saves the pages and writes the description last, once the pages it names are saved. The
 * index in `glyphs` ties the steps together: packed.cells[i] is taken as the place of glyphs[i],
 * so the list must not be reordered after packing. A problem ends the bake with a message, and an
 * empty string means success.
 */
#include "FontBaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "GlyphPacker.h"
#include "GlyphRasterizer.h"
#include "core/KSFile.h"
#include "core/KSPNG.h"

namespace {

// Four decimals, then trailing zeros and a bare point removed: 12.5 gives "12.5" and 100 gives
// "100", whose own zeros are shielded by the point. A tiny negative such as −0.00001 ends as "-0"
// and is written as "0".
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s = text;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') {
        s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

// Pads to at least four digits and lets longer codes grow: U+0041, U+1F600.
std::string hexCode(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", code);
    return text;
}

} // namespace

// For start 10, size 20 and page 512, k is 0.99609, slope 0.02891 and the result about 9.311.
// Pixel 0 then samples texel 10.27 and pixel 19 texel 28.73 where 29 is wanted: equal errors of
// opposite sign. Sizes without pixels and pages up to 2 return early, as the formula would divide
// by zero.
double KSAtlasCompensatedStart(int start, int size, int page_size) {
    if (size <= 0 || page_size <= 2) {
        return start;
    }
    // The devices sample pixel i of a quad (0 ≤ i < size; pixel centres on whole coordinates) at
    // 1 + k·s + i·(k − ½/size) texels into the page, k = (P − 2) / P, for a written start s, where
    // the texel wanted is start + i. The error is linear in i; this start makes its mean zero, which
    // leaves at most ±(¼ + size/P) texels at the glyph's two ends.
    const double p = page_size;
    const double k = (p - 2.0) / p;
    // What each step falls short of a whole texel, 1 − (k − ½/size). Half of it times size − 1 is
    // the error at the glyph's middle, which the start makes up for.
    const double slope = 2.0 / p + 0.5 / size;
    return (start - 1.0 + (size - 1) * slope / 2.0) / k;
}

std::string KSBakeFont(const FontRecipe& recipe, const std::string& xml_path, BakeSummary* summary) {
    // A sorted copy, because is_tabular uses a binary search and the recipe is const.
    std::vector<std::uint32_t> tabular = recipe.tabular;
    std::sort(tabular.begin(), tabular.end());
    const auto is_tabular = [&](std::uint32_t c) {
        return std::binary_search(tabular.begin(), tabular.end(), c);
    };

    GlyphRasterizer raster;
    std::string error;
    if (!raster.open(recipe, error)) {
        return error;
    }

    std::vector<GlyphImage> glyphs;
    // Characters without a glyph are gathered so that one message names them all, before anything
    // is written.
    std::string missing;
    for (std::uint32_t code : recipe.chars) {
        if (code == 0xFFFD) {
            continue; // always the baker's own replacement glyph, added below
        }
        std::optional<GlyphImage> g = raster.render(code);
        if (!g) {
            missing += " " + hexCode(code);
            continue;
        }
        glyphs.push_back(std::move(*g));
    }
    if (!missing.empty()) {
        return "no typeface of the recipe has" + missing;
    }
    // Added once, after the recipe's characters; the skip above prevents a second glyph with the
    // same code.
    glyphs.push_back(raster.renderReplacement());

    // Tabular characters (the digits of a score) must share one advance.
    std::map<int, std::string> tabular_advances;
    // Groups the codes by advance, so more than one key means a mismatch: U+0030 at 10 px and
    // U+0031 at 9 px make two entries. Tabular codes that the recipe does not render are not
    // looked at.
    for (const GlyphImage& g : glyphs) {
        if (is_tabular(g.code)) {
            tabular_advances[g.advance] += " " + hexCode(g.code);
        }
    }
    if (tabular_advances.size() > 1) {
        std::string what = "tabular characters differ in advance:";
        for (const auto& [advance, codes] : tabular_advances) {
            what += " " + std::to_string(advance) + " px for" + codes + ";";
        }
        return what;
    }

    struct Pair {
        std::uint32_t first, second;
        int amount;
    };
    std::vector<Pair> kernings;
    // Tries every ordered pair, since A before V and V before A are separate entries; the work
    // grows with the square of the glyph count. Tabular characters are left out on both sides,
    // because kerning would undo their equal advance.
    if (recipe.kerning && raster.hasKerning()) {
        for (const GlyphImage& a : glyphs) {
            if (a.face != 0 || a.code == 0xFFFD || is_tabular(a.code)) {
                continue;
            }
            for (const GlyphImage& b : glyphs) {
                if (b.face != 0 || b.code == 0xFFFD || is_tabular(b.code)) {
                    continue;
                }
                int amount = raster.kerning(a.code, b.code);
                if (amount != 0) {
                    kernings.push_back({a.code, b.code, amount});
                }
            }
        }
    }

    // One cell per glyph in the same order, empty glyphs included, so that the indices stay equal.
    std::vector<PackCell> sizes;
    for (const GlyphImage& g : glyphs) {
        sizes.push_back({0, 0, 0, g.width, g.height});
    }
    PackResult packed = KSPackGlyphCells(sizes, recipe.page_width, recipe.page_height, recipe.spacing);
    if (!packed.error.empty()) {
        return packed.error;
    }

    // Compose and write the pages.
    const std::filesystem::path xml_file(xml_path);
    // "out/score.fnt" gives folder "out" and stem "score", hence pages "out/score_0.png",
    // "out/score_1.png" and so on. A bare file name gives an empty folder, and no folder is
    // created.
    const std::string folder = xml_file.parent_path().string();
    const std::string stem = xml_file.stem().string();
    if (!folder.empty() && !KSCreateDirectories(folder)) {
        return "cannot create the folder " + folder;
    }
    // Fills the space around the glyphs. Its colour matters even where it is transparent, because
    // sampling between texels mixes it into the glyph edges.
    const std::uint32_t blank = raster.edgeColor();
    std::vector<std::string> page_names;
    std::vector<std::vector<std::uint32_t>> pages(packed.pages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
        pages[p].assign(static_cast<std::size_t>(packed.pages[p].width) * packed.pages[p].height, blank);
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        const PackCell& cell = packed.cells[i];
        if (g.width == 0) {
            continue;
        }
        std::vector<std::uint32_t>& page = pages[static_cast<std::size_t>(cell.page)];
        const int pw = packed.pages[static_cast<std::size_t>(cell.page)].width;
        for (int y = 0; y < g.height; ++y) {
            // The glyph's rows lie g.width apart and the page's rows pw apart, hence a copy per
            // row. For a cell at (5, 3) on a page 256 wide, glyph row 2 goes to offset (3 + 2) ×
            // 256 + 5 = 1285.
            std::copy_n(g.argb.begin() + static_cast<std::ptrdiff_t>(y) * g.width, g.width,
                        page.begin() + static_cast<std::ptrdiff_t>(cell.y + y) * pw + cell.x);
        }
    }
    std::vector<std::string> page_paths;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string name = stem + "_" + std::to_string(p) + ".png";
        std::string path = folder.empty() ? name : KSPathJoin(folder, name);
        std::string why = KSSavePNG(path, packed.pages[p].width, packed.pages[p].height, pages[p].data(),
                                    packed.pages[p].width);
        if (!why.empty()) {
            return path + ": " + why;
        }
        // The description gets the bare name, since the reader puts the description's folder in
        // front; the summary gets the full path.
        page_names.push_back(name);
        page_paths.push_back(path);
    }
    // Deletes pages left by an earlier bake that needed more: going from four pages to two removes
    // _2 and _3 and stops at _4. The first number that cannot be removed ends the loop.
    for (std::size_t p = pages.size();; ++p) {
        std::filesystem::path stale = xml_file.parent_path() / (stem + "_" + std::to_string(p) + ".png");
        std::error_code ignored;
        if (!std::filesystem::remove(stale, ignored)) {
            break;
        }
    }

    // The description.
    const FontMetrics& m = raster.metrics();
    // Room for effects in whole pixels: an outline radius of 1.5 takes 2 above and 2 below. A
    // shadow adds to the bottom only when it falls downwards, so with shadow_dy 3 the bottom needs
    // 5.
    const int effect_top = static_cast<int>(std::ceil(recipe.hasOutline() ? recipe.outline_radius : 0.0f));
    const int effect_bottom = effect_top + (recipe.hasShadow() ? std::max(recipe.shadow_dy, 0) : 0);
    const int base = m.ascender + effect_top;
    // A positive height in the recipe wins as it stands. Otherwise a line_gap of 24 with 2 above
    // and 5 below gives 31.
    const int line_height =
        recipe.line_height > 0 ? recipe.line_height : m.line_gap + effect_top + effect_bottom;
    // The largest width and height over the pages, which may differ in size; the glyph starts
    // below use the size of their own page instead.
    int scale_w = 0;
    int scale_h = 0;
    for (const PackPage& p : packed.pages) {
        scale_w = std::max(scale_w, p.width);
        scale_h = std::max(scale_h, p.height);
    }

    pugi::xml_document doc;
    pugi::xml_node font = doc.append_child("font");
    pugi::xml_node info = font.append_child("info");
    info.append_attribute("face") = m.name.c_str();
    info.append_attribute("size") = recipe.size;
    info.append_attribute("bold") = 0;
    info.append_attribute("italic") = 0;
    info.append_attribute("charset") = "";
    info.append_attribute("unicode") = 1;
    info.append_attribute("stretchH") = 100;
    info.append_attribute("smooth") = 1;
    info.append_attribute("aa") = 1;
    const std::string pad = std::to_string(recipe.padding);
    info.append_attribute("padding") = (pad + "," + pad + "," + pad + "," + pad).c_str();
    const std::string gap = std::to_string(recipe.spacing);
    info.append_attribute("spacing") = (gap + "," + gap).c_str();
    info.append_attribute("outline") = effect_top;
    pugi::xml_node common = font.append_child("common");
    common.append_attribute("lineHeight") = line_height;
    common.append_attribute("base") = base;
    common.append_attribute("scaleW") = scale_w;
    common.append_attribute("scaleH") = scale_h;
    common.append_attribute("pages") = static_cast<int>(pages.size());
    common.append_attribute("packed") = 0;
    pugi::xml_node pages_node = font.append_child("pages");
    for (std::size_t p = 0; p < page_names.size(); ++p) {
        pugi::xml_node page = pages_node.append_child("page");
        page.append_attribute("id") = static_cast<int>(p);
        page.append_attribute("file") = page_names[p].c_str();
    }
    pugi::xml_node chars = font.append_child("chars");
    chars.append_attribute("count") = static_cast<int>(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const GlyphImage& g = glyphs[i];
        const PackCell& cell = packed.cells[i];
        double x = 0;
        double y = 0;
        if (g.width > 0) {
            const PackPage& page = packed.pages[static_cast<std::size_t>(cell.page)];
            x = KSAtlasCompensatedStart(cell.x, g.width, page.width);
            y = KSAtlasCompensatedStart(cell.y, g.height, page.height);
            // The shift can push a glyph over the edge: a cell at x 0, 20 wide on a page of 512,
            // would get a start of about −0.73 and fail here, while one at x 1 gets about 0.28.
            if (x < 0 || y < 0 || x + g.width > page.width || y + g.height > page.height) {
                return hexCode(g.code) + " would be sampled outside its page: raise the recipe's spacing";
            }
        }
        // The engine moves the pen by xadvance − xoffset; writing the advance plus the offset makes
        // that the typeface's own advance.
        const int xoffset = g.width > 0 ? g.left : 0;
        // g.top counts from the baseline, downwards positive: with base 22 and top −15 the picture
        // starts 7 pixels below the top of the line.
        const int yoffset = g.width > 0 ? base + g.top : 0;
        pugi::xml_node c = chars.append_child("char");
        c.append_attribute("id") = g.code;
        c.append_attribute("x") = number(x).c_str();
        c.append_attribute("y") = number(y).c_str();
        c.append_attribute("width") = g.width;
        c.append_attribute("height") = g.height;
        c.append_attribute("xoffset") = xoffset;
        c.append_attribute("yoffset") = yoffset;
        // Works for negative offsets too: advance 10 and offset −1 are written as 9, and the pen
        // moves 9 + 1 = 10. Empty glyphs have offset 0 and keep their plain advance.
        c.append_attribute("xadvance") = g.advance + xoffset;
        c.append_attribute("page") = cell.page;
        c.append_attribute("chnl") = 15;
    }
    pugi::xml_node kern_node = font.append_child("kernings");
    kern_node.append_attribute("count") = static_cast<int>(kernings.size());
    for (const Pair& k : kernings) {
        pugi::xml_node e = kern_node.append_child("kerning");
        e.append_attribute("first") = k.first;
        e.append_attribute("second") = k.second;
        e.append_attribute("amount") = k.amount;
    }
    // Built in memory first, so that the file is written in a single call with the complete text.
    std::ostringstream text;
    doc.save(text, " ", pugi::format_default, pugi::encoding_utf8);
    std::string why = KSWriteFileAtomically(xml_path, text.str());
    if (!why.empty()) {
        return xml_path + ": " + why;
    }
    // Optional, and filled only after everything is written; when the bake fails the caller's
    // summary keeps its old values.
    if (summary != nullptr) {
        summary->glyphs = static_cast<int>(glyphs.size());
        summary->kernings = static_cast<int>(kernings.size());
        summary->page_files = page_paths;
    }
    return "";
}
