/*
 * Turns pointer events into a switch of look, then passes each event to DisplayObject, so the base
 * handling starts with the new look already showing. Enabling and disabling take the same path.
 */
#include "widgets/Button.h"

#include "audio/Audio.h"
#include "core/KSLog.h"

void Button::init() {
    DisplayObject::init();
    setStateStop(true);
}

void Button::showLook(const char* look) {
    for (const char* name : {"disabled", "default", "active", "pressed"}) {
        if (DisplayObject* child = getChildByName(name)) {
            child->setVisible(std::string_view(name) == look);
        }
    }
}

void Button::mouseEnter() {
    showLook("active");
    DisplayObject::mouseEnter();
}

void Button::mouseLeave() {
    showLook(enabled() ? "default" : "disabled");
    DisplayObject::mouseLeave();
}

void Button::buttonDown(int code, KSPoint point) {
    showLook("pressed");
    DisplayObject::buttonDown(code, point);
}

void Button::buttonUp(int code, KSPoint point) {
    showLook("active");
    Audio& audio = Audio::current();
    audio.playSample("data/sfx/button_click.ogg");
    audio.playSamples();
    KSLog("Button click played");
    DisplayObject::buttonUp(code, point);
}

void Button::setEnabled(bool flag) {
    // An unchanged flag returns before the looks are touched, so enabling an enabled button under
    // the pointer keeps its "active" look.
    if (flag == enabled()) {
        return;
    }
    showLook(flag ? "default" : "disabled");
    DisplayObject::setEnabled(flag);
}
