/*
 * Loads a font description and its page pictures, then measures and draws lines of text with them.
 * load must succeed before the rest is of use: it fills the pages first, then the glyphs, which
 * are checked against the pages, then the kernings, which are stored inside the glyphs. width and
 * draw look characters up through glyphFor and move the pen by the same rule, so a change to one
 * needs the same change in the other. draw hands the pixels of a glyph to drawGlyph, which blends
 * them into the caller's canvas.
 */
#include "BakedFont.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/XMLElement.h"

namespace {

// A missing attribute, or text that does not start with a number, reads as 0.
float attr(const XMLElement& e, const char* name) {
    return std::strtof(e.attributes().get(name, "0").c_str(), nullptr);
}

// Rounds to the nearest whole number, so "3.6" gives 4. The value passes through a float, which
// holds whole numbers exactly up to 16777216, well above the highest Unicode code point.
int intAttr(const XMLElement& e, const char* name) {
    return static_cast<int>(std::lround(attr(e, name)));
}

// Looks at direct children only and gives nullptr when none has the name. The pointer belongs to
// `root` and must not outlive it.
const XMLElement* section(const XMLElement& root, const char* name) {
    const XMLElement* found = nullptr;
    for (const auto& child : root.children()) {
        if (child->name() == name) {
            found = child.get(); // the last one counts
        }
    }
    return found;
}

// Turns whatever pixel format the picture has into 0xAARRGGBB with straight alpha. On failure
// `page` stays untouched, so a fresh slot keeps width 0, which load takes as the mark of a page
// that was not loaded.
bool loadPage(const std::string& path, BakedFont::Page& page) {
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
        return false;
    }
    page.width = surface->w;
    page.height = surface->h;
    page.argb.resize(static_cast<std::size_t>(page.width) * page.height);
    SDL_LockSurface(surface);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            // Rows are stepped by pitch, since a surface may pad them beyond width × bytes per
            // pixel.
            const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            // Cleared first, because a pixel of one to three bytes fills only part of it.
            Uint32 raw = 0;
            std::copy_n(row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel,
                        reinterpret_cast<std::uint8_t*>(&raw));
            Uint8 r, g, b, a;
            SDL_GetRGBA(raw, surface->format, &r, &g, &b, &a);
            page.argb[static_cast<std::size_t>(y) * page.width + x] =
                (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

float channel(std::uint32_t argb, int shift) {
    return static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
}

} // namespace

// Glyphs need the pages and kernings need the glyphs, so the three loops cannot change places. A
// false return can leave the pages and glyphs read so far in the object.
bool BakedFont::load(const std::string& xml_path, std::string& error) {
    Ref<XMLElement> root = XMLElement::initWithFile(xml_path);
    const XMLElement* pages = section(*root, "pages");
    const XMLElement* chars = section(*root, "chars");
    const XMLElement* kernings = section(*root, "kernings");
    const XMLElement* common = section(*root, "common");
    if (pages == nullptr || chars == nullptr || kernings == nullptr || common == nullptr) {
        error = xml_path + ": a section (pages, chars, kernings, common) is missing";
        return false;
    }
    line_height_ = intAttr(*common, "lineHeight");
    base_ = intAttr(*common, "base");
    // Page files are named relative to the description: "fonts/a.fnt" gives "fonts/". Without a
    // slash rfind returns npos, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = xml_path.substr(0, xml_path.rfind('/') + 1);
    for (const auto& p : pages->children()) {
        if (p->name() != "page") {
            continue;
        }
        const int id = intAttr(*p, "id");
        if (id < 0 || id > 64) {
            error = "bad page id";
            return false;
        }
        // Page ids may come in any order and with gaps. With ids 0 and 2, slot 1 exists but keeps
        // width 0, and a char that names it is refused below.
        if (static_cast<std::size_t>(id) >= pages_.size()) {
            pages_.resize(static_cast<std::size_t>(id) + 1);
        }
        const std::string file = folder + p->attributes().get("file");
        if (!loadPage(file, pages_[static_cast<std::size_t>(id)])) {
            error = "cannot load the page " + file;
            return false;
        }
    }
    for (const auto& c : chars->children()) {
        if (c->name() != "char") {
            continue;
        }
        Glyph g;
        // The start keeps its fraction because the baker writes shifted starts such as 9.311; the
        // other values are whole pixels.
        g.x = attr(*c, "x");
        g.y = attr(*c, "y");
        g.width = intAttr(*c, "width");
        g.height = intAttr(*c, "height");
        g.xoffset = intAttr(*c, "xoffset");
        g.yoffset = intAttr(*c, "yoffset");
        g.xadvance = intAttr(*c, "xadvance");
        g.page = intAttr(*c, "page");
        if (g.page < 0 || static_cast<std::size_t>(g.page) >= pages_.size() ||
            pages_[static_cast<std::size_t>(g.page)].width == 0) {
            error = "char " + c->attributes().get("id") + " is on a page that was not loaded";
            return false;
        }
        glyphs_[static_cast<std::uint32_t>(intAttr(*c, "id"))] = g;
    }
    for (const auto& k : kernings->children()) {
        // A pair whose first character has no glyph is dropped. The second character is not
        // checked, and a repeated pair keeps its last amount.
        auto first = glyphs_.find(static_cast<std::uint32_t>(intAttr(*k, "first")));
        if (k->name() == "kerning" && first != glyphs_.end()) {
            first->second.kernings[static_cast<std::uint32_t>(intAttr(*k, "second"))] = intAttr(*k, "amount");
        }
    }
    return true;
}

// The result is nullptr when the font lacks the replacement glyph too; width and draw then skip
// the character without moving the pen.
const BakedFont::Glyph* BakedFont::glyphFor(std::uint32_t code) const {
    auto it = glyphs_.find(code);
    if (it == glyphs_.end()) {
        it = glyphs_.find(0xFFFD);
    }
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Sums pen movement, not inked pixels. Two glyphs with xadvance 12 and xoffset 2 and a kerning of
// −1 between them give 10 − 1 + 10 = 19.
int BakedFont::width(const std::u16string& text) const {
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        if (g == nullptr) {
            continue;
        }
        pen += g->xadvance - g->xoffset;
        if (i + 1 < text.size()) {
            // The key is the next character of the text itself, even when that one will be drawn
            // as the replacement glyph.
            auto k = g->kernings.find(text[i + 1]);
            pen += k == g->kernings.end() ? 0 : k->second;
        }
    }
    return pen;
}

void BakedFont::draw(PreviewCanvas& canvas, const std::u16string& text, int x, int y,
                     std::uint32_t tint) const {
    int pen = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        if (g == nullptr) {
            continue;
        }
        // The offset moves the quad but not the pen: with xoffset 2 and xadvance 12 the quad
        // starts at pen + 2 and the next pen is pen + 10.
        drawGlyph(canvas, *g, pen + g->xoffset, y + g->yoffset, tint);
        pen += g->xadvance - g->xoffset;
        if (i + 1 < text.size()) {
            auto k = g->kernings.find(text[i + 1]);
            pen += k == g->kernings.end() ? 0 : k->second;
        }
    }
}

void BakedFont::drawGlyph(PreviewCanvas& canvas, const Glyph& glyph, int left, int top,
                          std::uint32_t tint) const {
    // Glyphs without pixels, such as a space, end here, which also keeps the divisions by width
    // and height below from dividing by zero.
    if (glyph.width <= 0 || glyph.height <= 0) {
        return;
    }
    const Page& page = pages_[static_cast<std::size_t>(glyph.page)];
    // The atlas: the page goes into an empty square texture at block (0, 0) with its one-texel
    // border, so its pixels start at texel (1, 1); the border texels stay transparent.
    int size = 512;
    // The 2 is the border on both sides: a page of 510 fits 512, one of 511 needs 1024.
    while (size < std::max(page.width, page.height) + 2) {
        size *= 2;
    }
    const auto texel = [&](int tx, int ty) -> std::uint32_t {
        tx = std::clamp(tx, 0, size - 1);
        ty = std::clamp(ty, 0, size - 1);
        int px = tx - 1;
        int py = ty - 1;
        if (px < 0 || py < 0 || px >= page.width || py >= page.height) {
            return 0;
        }
        return page.argb[static_cast<std::size_t>(py) * page.width + px];
    };
    // The glyph's texture rectangle as fractions of the page, then the atlas's mapping of a part of
    // an image: one texel in from the image's edges, half a texel more on the left and top.
    const double s = size;
    const double d = s + 1.0 / s;
    const double half = 0.5 / s;
    const double image_x = 1, image_y = 1;
    const double inner_x = image_x + 1, inner_y = image_y + 1;
    // Shrinks positions by (P − 2) / P for a page of P pixels. A written start of 0 therefore
    // samples about page pixel 1, which is why the baker shifts the starts it writes.
    const double inner_w = page.width - 2.0, inner_h = page.height - 2.0;
    const double rx = glyph.x / page.width, ry = glyph.y / page.height;
    const double rw = static_cast<double>(glyph.width) / page.width,
                 rh = static_cast<double>(glyph.height) / page.height;
    const double t_left = (inner_x + inner_w * rx) / d + half;
    const double t_top = (inner_y + inner_h * ry) / d + half;
    // Right and bottom get no half texel, so the span is half a texel short: over a glyph 20 wide
    // each step loses 0.025 texel.
    const double t_right = (inner_x + inner_w * (rx + rw)) / d;
    const double t_bottom = (inner_y + inner_h * (ry + rh)) / d;

    // The loops are clipped to the canvas, but fy and fx count from the unclipped corner, so a
    // glyph with top −3 begins at its fourth row instead of being squeezed.
    for (int py = std::max(top, 0); py < std::min(top + glyph.height, canvas.height); ++py) {
        const double fy = static_cast<double>(py - top) / glyph.height;
        // Texel centres lie at half coordinates, so −0.5 turns the position into an index: 10.27
        // mixes rows 10 and 11 with weights 0.73 and 0.27.
        const double v = (t_top + fy * (t_bottom - t_top)) * s - 0.5;
        const int y0 = static_cast<int>(std::floor(v));
        const float wy = static_cast<float>(v - y0);
        for (int px = std::max(left, 0); px < std::min(left + glyph.width, canvas.width); ++px) {
            const double fx = static_cast<double>(px - left) / glyph.width;
            const double u = (t_left + fx * (t_right - t_left)) * s - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const float wx = static_cast<float>(u - x0);
            const std::uint32_t c00 = texel(x0, y0), c10 = texel(x0 + 1, y0);
            const std::uint32_t c01 = texel(x0, y0 + 1), c11 = texel(x0 + 1, y0 + 1);
            float src[4];
            for (int ch = 0; ch < 4; ++ch) {
                const int shift = 24 - 8 * ch; // a, r, g, b
                // Colours are mixed without weighting by alpha, so the colour of fully transparent
                // neighbours also reaches the glyph's edges.
                const float top_row = channel(c00, shift) * (1 - wx) + channel(c10, shift) * wx;
                const float bottom_row = channel(c01, shift) * (1 - wx) + channel(c11, shift) * wx;
                src[ch] = (top_row * (1 - wy) + bottom_row * wy) * channel(tint, shift);
            }
            if (src[0] < 1.0f / 255.0f) {
                continue; // the alpha test
            }
            std::uint32_t& dst = canvas.argb[static_cast<std::size_t>(py) * canvas.width + px];
            std::uint32_t out = 0;
            const float da = channel(dst, 24);
            // Coverage adds up as source over destination: 0.5 over 0.5 gives 0.75.
            const float oa = src[0] + da * (1 - src[0]);
            out |= static_cast<std::uint32_t>(std::lround(std::min(oa, 1.0f) * 255)) << 24;
            for (int ch = 1; ch < 4; ++ch) {
                const int shift = 24 - 8 * ch;
                // A source colour of 1.0 at alpha 0.25 over 0.4 gives 0.25 + 0.3 = 0.55.
                const float value = src[ch] * src[0] + channel(dst, shift) * (1 - src[0]);
                out |= static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255)) << shift;
            }
            dst = out;
        }
    }
}
