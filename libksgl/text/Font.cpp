/*
 * Loads a bitmap font described in XML and measures or draws text with it. Text arrives as UTF-8,
 * is converted to UTF-16 and is then looked up unit by unit in the glyph table. Loading fills
 * pages, then glyphs, then kernings, because each step looks up entries made by the one before.
 * width and draw advance by the same formula, so a change to one has to be made in the other.
 */
#include "text/Font.h"

#include "core/DataFolder.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"

namespace {
float number(const XMLAttributes& a, const char* key) {
    return PlistValue(a.get(key)).floatValue();
}
std::int32_t integer(const XMLAttributes& a, const char* key) {
    return static_cast<std::int32_t>(PlistValue(a.get(key)).intValue());
}

// The last child of that name (a later section replaces an earlier one).
const XMLElement* section(const XMLElement& root, const char* name) {
    const XMLElement* found = nullptr;
    for (const auto& child : root.children()) {
        if (child->name() == name) {
            found = child.get();
        }
    }
    return found;
}
} // namespace

Ref<Glyph> Glyph::init_with_id(std::int32_t char_id, ImageData* page, const KSRect& rect, float xoffset,
                               float yoffset, float xadvance) {
    auto glyph = KSMake<Glyph>();
    glyph->char_id = char_id;
    glyph->page_ = page;
    glyph->xoffset_ = xoffset;
    glyph->yoffset_ = yoffset;
    glyph->xadvance_ = xadvance;
    glyph->w = rect.size.width;
    glyph->h = rect.size.height;
    // Texture coordinates are fractions of the page, while w and h stay in pixels. On a page 256
    // wide, a glyph at x 64 with width 32 gets 0.25 and 0.125. Without a page, or with one of zero
    // size, they are 0 instead of a division by zero.
    const float pw = page ? page->size().width : 0.0f;
    const float ph = page ? page->size().height : 0.0f;
    glyph->trect_ = KSMakeRect(pw > 0 ? rect.origin.x / pw : 0, ph > 0 ? rect.origin.y / ph : 0,
                               pw > 0 ? rect.size.width / pw : 0, ph > 0 ? rect.size.height / ph : 0);
    return glyph;
}

void Glyph::addKerning(float amount, std::int32_t next) {
    kernings[next] = amount;
}

float Glyph::getKerningForNext(std::int32_t next) const {
    auto it = kernings.find(next);
    return it == kernings.end() ? 0.0f : it->second;
}

Ref<Font> Font::initFromFile(const std::string& file_name) {
    auto font = KSMake<Font>();
    font->render = Render::current();
    KSLog("loading font %@", file_name);
    std::size_t slash = file_name.rfind('/');
    // Page images are named relative to the font file, so its folder is kept without the slash:
    // "fonts/a.xml" gives "fonts", and a bare file name gives an empty folder.
    font->dir = slash == std::string::npos ? std::string() : file_name.substr(0, slash);
    KSLog("Font 1");
    font->loadFromFile(file_name);
    KSLog("Font 2");
    return font;
}

void Font::loadFromFile(const std::string& file_name) {
    loadFromXMLElement(*XMLElement::initWithFile(KSDataPath(file_name)));
}

void Font::loadFromXMLElement(const XMLElement& root) {
    if (const XMLElement* common = section(root, "common")) {
        line_height = number(common->attributes(), "lineHeight");
        base_ = number(common->attributes(), "base");
    }
    if (const XMLElement* list = section(root, "pages")) {
        for (const auto& page : list->children()) {
            if (page->name() != "page") {
                continue;
            }
            const std::string file =
                dir.empty() ? page->attributes().get("file") : dir + "/" + page->attributes().get("file");
            // Without a renderer the page is stored as null. The glyphs still load with their
            // metrics, so text can be measured.
            pages[integer(page->attributes(), "id")] = render ? render->loadImage(file) : nullptr;
        }
    }
    if (const XMLElement* list = section(root, "chars")) {
        for (const auto& c : list->children()) {
            if (c->name() != "char") {
                continue;
            }
            const XMLAttributes& a = c->attributes();
            auto page = pages.find(integer(a, "page"));
            // The glyph receives the plain pointer of an image that pages holds. An unknown page
            // number gives a null image, not a missing glyph.
            ImageData* image = page == pages.end() ? nullptr : page->second.get();
            const std::int32_t id = integer(a, "id");
            glyphs[id] = Glyph::init_with_id(
                id, image,
                KSMakeRect(number(a, "x"), number(a, "y"), number(a, "width"), number(a, "height")),
                number(a, "xoffset"), number(a, "yoffset"), number(a, "xadvance"));
        }
    }
    if (const XMLElement* list = section(root, "kernings")) {
        for (const auto& k : list->children()) {
            if (k->name() != "kerning") {
                continue;
            }
            const XMLAttributes& a = k->attributes();
            auto glyph = glyphs.find(integer(a, "first"));
            // A kerning pair is stored in its first glyph, and is dropped when the font has no
            // such glyph.
            if (glyph != glyphs.end()) {
                glyph->second->addKerning(number(a, "amount"), integer(a, "second"));
            }
        }
    }
    auto fallback = glyphs.find(0xFFFD);
    if (fallback == glyphs.end()) {
        fallback = glyphs.find('?');
    }
    replacement = fallback == glyphs.end() ? nullptr : fallback->second.get();
}

const Glyph* Font::glyphFor(std::int32_t char_id) const {
    auto it = glyphs.find(char_id);
    return it == glyphs.end() ? replacement : it->second.get();
}

float Font::width(std::string_view utf8) const {
    return width(KSWideChars(utf8));
}

float Font::width(const std::u16string& text) const {
    float total = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        if (g == nullptr) {
            continue;
        }
        // The step is the advance less the offset, plus the kerning towards the next character. An
        // advance of 10, an offset of 1 and a kerning of -2 give 7. The last character has no
        // successor and gets no kerning.
        total += g->xadvance() - g->xoffset();
        if (i + 1 < text.size()) {
            total += g->getKerningForNext(text[i + 1]);
        }
    }
    return total;
}

void Font::draw(std::string_view utf8) const {
    draw(KSWideChars(utf8));
}

void Font::draw(const std::u16string& text) const {
    Render* r = render.get();
    KSPoint pen{0.0f, 0.0f};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphFor(text[i]);
        if (g == nullptr) {
            continue;
        }
        // Without a renderer the pen still moves but nothing is drawn. The pen starts at (0, 0),
        // so the caller has to set the position of the text beforehand.
        if (r != nullptr) {
            r->setImageData(g->page(), g->trect());
            r->drawRect(g->getRect(pen));
        }
        pen.x += g->xadvance() - g->xoffset();
        if (i + 1 < text.size()) {
            pen.x += g->getKerningForNext(text[i + 1]);
        }
    }
}

std::u16string KSWideChars(std::string_view s) {
    std::u16string out;
    // The byte count is enough room, since no sequence yields more units than it has bytes: four
    // bytes make at most two.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t extra;
        // The high bits of the lead byte tell how many continuation bytes follow, and the mask
        // keeps its payload. A stray continuation byte matches no case and becomes U+FFFD.
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool valid = true;
        for (std::size_t k = 1; k <= extra; ++k) {
            // This stops at the end of the input as well as at a byte that is not of the form
            // 10xxxxxx, so a cut-off sequence is never read past the end.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits. For C3 A9, 0x03 shifted by six and joined with
            // 0x29 gives 0xE9.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!valid) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 41 gives
            // U+FFFD and then the letter A.
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair. For 0x1F600 the remainder is 0xF600,
            // which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string KSUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        // A high surrogate is joined only with a low one directly after it, and the extra
        // increment then skips that second unit. 0xD83D and 0xDE00 give back 0x1F600. An unpaired
        // surrogate is passed on unchanged.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        KSAppendUtf8(out, cp);
    }
    return out;
}
