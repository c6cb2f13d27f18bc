#pragma once
// A display object whose looks are four of its children, by name: "default" (idle), "active" (pointer
// over it), "pressed" (mouse button held) and "disabled". On release it plays the click sound, then runs
// its handlers ("on_mouse_up", "on_click"). State switches stop at the button, so they never disturb
// which look shows.

#include "scene/DisplayObject.h"

class Button : public DisplayObject {
public:
    void init() override;
    void mouseEnter() override;
    void mouseLeave() override;
    void buttonDown(int code, KSPoint point) override;
    void buttonUp(int code, KSPoint point) override;
    void setEnabled(bool enabled) override;

    // Shows the child of that name and hides the other three looks.
    void showLook(const char* look);
};
