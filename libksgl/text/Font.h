#pragma once
// A bitmap font: glyph pictures cut from page images, with placement, advance and per-pair kerning,
// read from an XML font description (sections "pages", "chars", "kernings"). It measures and draws
// one line of text at a time, one quad per character. Text is a sequence of 16-bit units (UTF-16).
//
// A character the font has no glyph for is drawn with the font's replacement glyph (U+FFFD, else '?')
// and advances by its width, so text in scripts the font lacks stays visible.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class ImageData;
class Render;
class XMLElement;

class Glyph : public KSObject {
public:
    // `rect` in page pixels; `trect` becomes it in fractions of the page's size.
    static Ref<Glyph> init_with_id(std::int32_t char_id, ImageData* page, const KSRect& rect, float xoffset,
                                   float yoffset, float xadvance);

    std::int32_t charId() const { return char_id; }
    ImageData* page() const { return page_; }
    const KSRect& trect() const { return trect_; }
    float xoffset() const { return xoffset_; }
    float yoffset() const { return yoffset_; }
    float xadvance() const { return xadvance_; }
    float width() const { return w; }
    float height() const { return h; }
    void addKerning(float amount, std::int32_t next);
    float getKerningForNext(std::int32_t next) const;
    // Where the glyph's picture goes for the pen at p.
    KSRect getRect(KSPoint pen) const { return KSMakeRect(pen.x + xoffset_, pen.y + yoffset_, w, h); }

private:
    std::int32_t char_id = 0;
    ImageData* page_ = nullptr; // held by the font's pages
    KSRect trect_;
    float xoffset_ = 0, yoffset_ = 0, xadvance_ = 0, w = 0, h = 0;
    std::unordered_map<std::int32_t, float> kernings;
};

class Font : public KSObject {
public:
    static Ref<Font> initFromFile(const std::string& file_name);
    void loadFromFile(const std::string& file_name);
    void loadFromXMLElement(const XMLElement& root);

    // Width of the text drawn on one line.
    float width(std::string_view utf8) const;
    float width(const std::u16string& text) const;
    // Draws the text on one line, its top-left at (0, 0) of the current drawing space.
    void draw(std::string_view utf8) const;
    void draw(const std::u16string& text) const;

    // The glyph of a character; the replacement glyph when there is none (nullptr when not even that).
    const Glyph* glyphFor(std::int32_t char_id) const;
    bool hasGlyph(std::int32_t char_id) const { return glyphs.count(char_id) != 0; }
    // Line height and baseline from the font's "common" section (0 when absent).
    float lineHeight() const { return line_height; }
    float base() const { return base_; }
    const std::string& folder() const { return dir; }

private:
    Ref<Render> render;
    std::map<int, Ref<ImageData>> pages;
    std::unordered_map<std::int32_t, Ref<Glyph>> glyphs;
    std::string dir;
    const Glyph* replacement = nullptr;
    float line_height = 0.0f;
    float base_ = 0.0f;
};

// The 16-bit units of UTF-8 text (malformed bytes become U+FFFD).
std::u16string KSWideChars(std::string_view utf8);
// UTF-8 of 16-bit units.
std::string KSUtf8(const std::u16string& text);
