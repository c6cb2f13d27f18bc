/*
 * Edits a line of text one UTF-16 unit at a time and draws it with a cursor. A press makes the
 * field the scene's focus, character changes the text or runs the return operation, and frame
 * reads text and focus anew each time. Edits go through setTypedText, so the field keeps a text of
 * its own even when empty. A new field has a limit of 0, which refuses all typing until a limit is
 * set.
 */
#include "widgets/TextInput.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "text/Font.h"
#include "widgets/Checkbox.h"

bool KSIsLetterOrDigit(char16_t ch) {
    if (ch < 128) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    }
    if (ch >= 0xD800 && ch < 0xE000) {
        return false; // halves of characters beyond 16 bits
    }
    // The Unicode character classes, independent of the process's own locale.
    static locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // Without the locale only the ASCII letters and digits accepted above get through.
    if (unicode == static_cast<locale_t>(nullptr)) {
        return false;
    }
    return iswalnum_l(static_cast<wint_t>(ch), unicode) != 0;
}

void TextInput::setTypedText(std::string_view typed) {
    // The plain text: typed text is one line, without the line split of a wrapped text.
    DisplayObject::setText(typed); // NOLINT(bugprone-parent-virtual-call)
}

void TextInput::clearText() {
    setTypedText("");
}

void TextInput::init() {
    Text::init();
    setTypedText("");
    setAlign(ALIGN_LEFT);
    limit_ = 0;
    on_return.clear();
    on_return_arg.reset();
}

void TextInput::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("limit")) {
        // The range is cut before the cast to unsigned: -5 becomes 0 and 2000000 becomes 1048576.
        const std::int64_t limit = PlistValue(*v).intValue();
        limit_ = limit < 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(limit, 1 << 20));
    }
    if (const std::string* v = a.find("on_return")) {
        KSSplitOperation(*v, on_return, on_return_arg);
    }
    Text::setAttributes(a);
}

void TextInput::buttonDown(int code, KSPoint point) {
    KSLog("setting focus");
    if (Scene* s = scene()) {
        s->setFocus(self<DisplayObject>());
    }
    Text::buttonDown(code, point);
}

void TextInput::character(std::uint16_t ch) {
    const std::string* current = text();
    std::u16string units = current ? KSWideChars(*current) : std::u16string();
    // Any key, even one refused further down, gives the field its own empty text.
    if (current == nullptr) {
        setTypedText("");
    }
    // Deleting comes before the limit check, so it also works in a full field. KSIsLetterOrDigit
    // refuses surrogate halves, so in typed text removing one unit never splits a pair.
    if (ch == 8 || ch == 127) {
        if (!units.empty()) {
            units.pop_back();
            setTypedText(KSUtf8(units));
        }
        return;
    }
    if (ch == 13) {
        Scene* s = scene();
        if (s != nullptr && !on_return.empty()) {
            // A trailing colon marks an operation that takes an argument; when none was given, it
            // receives an empty string.
            if (on_return.back() == ':') {
                s->callOperation(on_return, HandlerArg{on_return_arg.value_or(std::string()), nullptr});
            } else {
                s->callOperation(on_return);
            }
        }
        return;
    }
    // The limit counts UTF-16 units: at a limit of 3, "abc" takes no fourth. Spaces and
    // punctuation are refused at any length.
    if (limit_ == 0 || units.size() >= limit_ || !KSIsLetterOrDigit(ch)) {
        return;
    }
    units.push_back(ch);
    setTypedText(KSUtf8(units));
    KSLog("%@", *text());
}

void TextInput::frame(float dt) {
    Render* r = render().get();
    Font* f = font();
    const std::string* own = text();
    const std::string shown = own ? *own : std::string();
    float cursor_x = 0.0f;
    const float w = f ? f->width(shown) : 0.0f;
    switch (align()) {
    case ALIGN_LEFT:
        cursor_x = w;
        break;
    case ALIGN_RIGHT:
        cursor_x = 0.0f;
        break;
    case ALIGN_CENTER:
        // In a field 200 wide, a centred text 60 wide ends at 100 + 30 = 130.
        cursor_x = 0.5f * rect().size.width + 0.5f * w;
        break;
    }
    if (r != nullptr) {
        r->push();
        const Color c0 = r->color();
        // This replaces the inherited colour instead of multiplying into it, so `c0` is kept and
        // put back before Text::frame runs.
        r->setColor(color());
        if (f != nullptr) {
            r->translate({lineStart(w), rect().origin.y});
            f->draw(shown);
        }
        r->setColor(c0);
        r->pop();
    }
    if (DisplayObject* cursor = getChildByName("cursor")) {
        Scene* s = scene();
        if (s != nullptr && s->focus() == this) {
            cursor->moveTo({cursor_x, 0.0f});
            cursor->setEnabled(false);
            cursor->setVisible(true);
        } else {
            cursor->setVisible(false);
        }
    }
    Text::frame(dt);
}
