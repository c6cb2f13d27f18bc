#include "text/Text.h"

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
    if (rect().size.width > 0.0f && line_height > 0.0f) {
        splitText();
    }
}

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
    // Words between single separators; runs of separators give empty words.
    std::size_t start = 0;
    while (start <= t.size()) {
        std::size_t end = t.find_first_of(" \t\n\r", start);
        if (end == std::string::npos) {
            end = t.size();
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
        start = end + 1;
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
            r->translate({lineStart(f->width(t)), rect().origin.y});
            f->draw(t);
        }
        r->setColor(c0);
        r->pop();
    }
    DisplayObject::frame(dt);
}
