#pragma once
// A box that toggles its check mark (the child "mark") on each click and tells its scene: "on_check" runs
// when the mark appears, "on_uncheck" when it goes, each with an optional text argument. Its looks are
// the children "default", "active" and "pressed".

#include <optional>
#include <string>

#include "scene/DisplayObject.h"

class Checkbox : public DisplayObject {
public:
    void init() override;
    // The common attributes, then "on_check" and "on_uncheck" ("name" or "name:text").
    void setAttributes(const XMLAttributes& attributes) override;
    // Shows or hides the mark; runs no operation.
    void setChecked(bool checked);
    bool checked() const { return checked_; }
    // Whether the mark shows (what clicks toggle).
    bool markVisible();

    void mouseEnter() override;
    void mouseLeave() override;
    void buttonDown(int code, KSPoint point) override;
    void buttonUp(int code, KSPoint point) override;

private:
    void looks(bool show_default, bool show_active, bool show_pressed);

    std::string on_check;
    std::optional<std::string> on_check_arg;
    std::string on_uncheck;
    std::optional<std::string> on_uncheck_arg;
    bool checked_ = false;
};

// Splits "name" or "name:text[:…]" into the operation's name ("name" or "name:") and its argument
// (the text, when present and not empty).
void KSSplitOperation(const std::string& value, std::string& name, std::optional<std::string>& arg);
