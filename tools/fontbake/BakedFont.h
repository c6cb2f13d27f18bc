#pragma once
// A baked font read back the way the engine reads it (XML description, page pictures through
// SDL_image) and text drawn the way the engine draws it: each page is placed in an atlas texture
// with its one-texel border, each glyph is a quad whose texture rectangle goes through the atlas's
// texture-coordinate mapping, sampled bilinearly at pixel centres (on whole coordinates, as the
// engine's devices place them) and blended by its alpha; the pen moves by xadvance − xoffset plus
// kerning. Used to look at fonts and to test them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PreviewCanvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // straight alpha, row by row

    PreviewCanvas(int w, int h, std::uint32_t color)
        : width(w), height(h), argb(static_cast<std::size_t>(w) * h, color) {}
};

class BakedFont {
public:
    struct Glyph {
        double x = 0, y = 0; // as written in the file
        int width = 0, height = 0;
        int xoffset = 0, yoffset = 0, xadvance = 0;
        int page = 0;
        std::map<std::uint32_t, int> kernings; // next character → amount
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<std::uint32_t> argb;
    };

    // Reads the font file and its pages. False (with `error`) when the file, a page or a section
    // is missing or a glyph names a page that does not exist.
    bool load(const std::string& xml_path, std::string& error);

    const std::map<std::uint32_t, Glyph>& glyphs() const { return glyphs_; }
    const std::vector<Page>& pages() const { return pages_; }
    int lineHeight() const { return line_height_; }
    int base() const { return base_; }

    // The glyph drawn for `code`: its own, else the replacement glyph U+FFFD, else none.
    const Glyph* glyphFor(std::uint32_t code) const;

    // Width of one line of text, as the engine measures it.
    int width(const std::u16string& text) const;

    // Draws one line with its top-left corner at (x, y), glyph colours multiplied by `tint`.
    void draw(PreviewCanvas& canvas, const std::u16string& text, int x, int y, std::uint32_t tint) const;

    // Draws one glyph's quad at (left, top) (its top-left corner), as the engine does.
    void drawGlyph(PreviewCanvas& canvas, const Glyph& glyph, int left, int top, std::uint32_t tint) const;

private:
    std::map<std::uint32_t, Glyph> glyphs_;
    std::vector<Page> pages_;
    int line_height_ = 0;
    int base_ = 0;
};
