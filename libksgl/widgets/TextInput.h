#pragma once
// A one-line text field. A click gives it the scene's keyboard focus; typed letters and digits (of any
// script) are appended up to its limit, backspace and delete remove the last character, and return runs
// the scene operation named in "on_return". Its child "cursor" stands at the end of the text while the
// field has the focus.

#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

class TextInput : public Text {
public:
    void init() override;
    // "limit" and "on_return", then the text attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    void buttonDown(int code, KSPoint point) override;
    void character(std::uint16_t ch) override;
    // A cleared field shows empty until the player types: it keeps an empty text of its own instead of
    // showing the text it would inherit from its parent.
    void clearText() override;
    void frame(float dt) override;

    std::uint32_t limit() const { return limit_; }
    void setLimit(std::uint32_t limit) { limit_ = limit; }

private:
    void setTypedText(std::string_view typed);

    std::uint32_t limit_ = 0;
    std::string on_return;
    std::optional<std::string> on_return_arg;
};

// Whether a UTF-16 unit is a letter or a digit of any script.
bool KSIsLetterOrDigit(char16_t ch);
