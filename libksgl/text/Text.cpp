#include "text/Text.h"

#include <string_view>

#include "core/DataFolder.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"
#include "text/Font.h"

void Text::init() {
    DisplayObject::init();
    clearText();
    setAlign(ALIGN_LEFT);
    lines_.clear();
    has_lines = false;
    line_height = 0.0f;
    shrink_to_fit = false;
}

void Text::initWithRect(const KSRect& rect, const std::string& text) {
    initWithRect(rect);
    DisplayObject::setText(text);
}

void Text::initWithRect(const KSRect& rect, const std::string& text, TextAlign align) {
    initWithRect(rect, text);
    setAlign(align);
}

void Text::setText(std::string_view text) {
    DisplayObject::setText(text);
    if (rect().size.width > 0.0f) {
        splitText();
    }
}

void Text::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    if (const std::string* v = a.find("line_height")) {
        line_height = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("fit")) {
        shrink_to_fit = *v == "shrink";
    }
    if (rect().size.width > 0.0f && line_height > 0.0f) {
        splitText();
    }
}

namespace {
// The length in bytes of the line-break opportunity that starts at byte i of the UTF-8 text t, or 0.
// Every white-space and line-break character separates words: tab, line feed, vertical tab, form feed,
// carriage return, space, next line, the spaces of category Zs and the line and paragraph separators.
// The no-break spaces (U+00A0, U+2007, U+202F) are not breaks: they keep a number with its unit or
// the groups of a number together.
std::size_t breakLength(std::string_view t, std::size_t i) {
    const auto at = [&](std::size_t k) {
        return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0u;
    };
    const unsigned c = at(0);
    if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) {
        return 1;
    }
    if (c == 0xC2 && at(1) == 0x85) { // U+0085 next line
        return 2;
    }
    if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) { // U+1680 ogham space mark
        return 3;
    }
    if (c == 0xE2 && at(1) == 0x80) {
        const unsigned d = at(2);
        // U+2000 … U+200A without the figure space U+2007; U+2028 line and U+2029 paragraph separator
        if ((d >= 0x80 && d <= 0x8A && d != 0x87) || d == 0xA8 || d == 0xA9) {
            return 3;
        }
    }
    if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) { // U+205F medium mathematical space
        return 3;
    }
    if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) { // U+3000 ideographic space
        return 3;
    }
    return 0;
}
} // namespace

void Text::splitText() {
    Font* f = font();
    if (f == nullptr) {
        split_pending = true;
        return;
    }
    split_pending = false;
    const std::string* own = text();
    const std::string t = own ? KSTranslateString(*own) : std::string();
    lines_.assign(1, std::string());
    has_lines = true;
    const float limit = rect().size.width;
    // Words between single separators; runs of separators give empty words, and a separator at the
    // end gives an empty last word.
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t end = start;
        std::size_t separator = 0;
        while (end < t.size() && (separator = breakLength(t, end)) == 0) {
            ++end;
        }
        const std::string word = t.substr(start, end - start);
        std::string& last = lines_.back();
        std::string candidate = last;
        if (!candidate.empty()) {
            candidate += ' ';
        }
        candidate += word;
        if (f->width(candidate) <= limit) {
            last = candidate;
        } else {
            lines_.push_back(word);
        }
        if (end >= t.size()) {
            break;
        }
        start = end + separator;
    }
}

float Text::lineStart(float width) const {
    const KSRect& r = rect();
    switch (align()) {
    case ALIGN_RIGHT:
        return r.origin.x - width;
    case ALIGN_CENTER:
        return r.origin.x + 0.5f * r.size.width - 0.5f * width;
    default:
        return r.origin.x;
    }
}

float Text::fitScale(float width) const {
    const float room = rect().size.width;
    return shrink_to_fit && room > 0.0f && width > room ? room / width : 1.0f;
}

void Text::frame(float dt) {
    Render* r = render().get();
    Font* f = font();
    if (split_pending && f != nullptr) {
        splitText();
    }
    if (r != nullptr && f != nullptr) {
        r->push();
        const Color c0 = r->color();
        r->multColor(color());
        if (rect().size.width > 0.0f && line_height > 0.0f && has_lines) {
            r->multColor(color()); // wrapped lines take the object's colour twice
            float y = 0.0f;
            for (const std::string& line : lines_) {
                r->push();
                r->translate({lineStart(f->width(line)), rect().origin.y + y});
                f->draw(line);
                r->pop();
                y += line_height;
            }
        } else if (const std::string* own = text()) {
            const std::string t = KSTranslateString(*own);
            const float width = f->width(t);
            const float k = fitScale(width);
            if (k < 1.0f) {
                r->translate({lineStart(width * k), rect().origin.y + 0.5f * (1.0f - k) * f->lineHeight()});
                r->scale({k, k});
            } else {
                r->translate({lineStart(width), rect().origin.y});
            }
            f->draw(t);
        }
        r->setColor(c0);
        r->pop();
    }
    DisplayObject::frame(dt);
}
