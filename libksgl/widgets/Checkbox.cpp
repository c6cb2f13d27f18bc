/*
 * Keeps the check state in the visibility of the "mark" child and flips it on release, then calls
 * the matching operation on the scene. The operation names come from attributes, split once into
 * name and argument when they are read. Enter and leave also go to DisplayObject, while press and
 * release are handled here alone.
 */
#include "widgets/Checkbox.h"

#include "core/KSLog.h"
#include "core/XMLElement.h"
#include "scene/Scene.h"

void KSSplitOperation(const std::string& value, std::string& name, std::optional<std::string>& arg) {
    std::size_t colon = value.find(':');
    arg.reset();
    if (colon == std::string::npos) {
        name = value;
        return;
    }
    name = value.substr(0, colon) + ":";
    std::string rest = value.substr(colon + 1);
    // Only the text up to a second colon is kept: "buy:gold:5" gives the name "buy:" and the
    // argument "gold". "buy:" alone gives the same name and no argument, which runOperation()
    // passes on as an empty string.
    std::string text = rest.substr(0, rest.find(':'));
    if (!text.empty()) {
        arg = text;
    }
}

namespace {
// Runs a scene operation by name: one ending in ":" takes the argument (empty when none is given).
void runOperation(Scene* scene, const std::string& name, const std::optional<std::string>& arg) {
    if (scene == nullptr || name.empty()) {
        return;
    }
    if (name.back() == ':') {
        scene->callOperation(name, HandlerArg{arg.value_or(std::string()), nullptr});
    } else {
        scene->callOperation(name);
    }
}
} // namespace

void Checkbox::init() {
    DisplayObject::init();
    setStateStop(true);
    on_check.clear();
    on_check_arg.reset();
    on_uncheck.clear();
    on_uncheck_arg.reset();
    checked_ = false;
}

void Checkbox::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    if (const std::string* v = a.find("on_check")) {
        KSSplitOperation(*v, on_check, on_check_arg);
    }
    if (const std::string* v = a.find("on_uncheck")) {
        KSSplitOperation(*v, on_uncheck, on_uncheck_arg);
    }
}

void Checkbox::setChecked(bool flag) {
    checked_ = flag;
    if (DisplayObject* mark = getChildByName("mark")) {
        mark->setVisible(flag);
    }
}

bool Checkbox::markVisible() {
    DisplayObject* mark = getChildByName("mark");
    return mark != nullptr && mark->visible();
}

void Checkbox::looks(bool show_default, bool show_active, bool show_pressed) {
    if (DisplayObject* look = getChildByName("default")) {
        look->setVisible(show_default);
    }
    if (DisplayObject* look = getChildByName("active")) {
        look->setVisible(show_active);
    }
    if (DisplayObject* look = getChildByName("pressed")) {
        look->setVisible(show_pressed);
    }
}

void Checkbox::mouseEnter() {
    looks(false, true, false);
    DisplayObject::mouseEnter();
}

void Checkbox::mouseLeave() {
    looks(true, false, false);
    DisplayObject::mouseLeave();
}

void Checkbox::buttonDown(int, KSPoint) {
    looks(false, false, true);
}

void Checkbox::buttonUp(int, KSPoint) {
    looks(false, true, false);
    Scene* s = scene();
    DisplayObject* mark = getChildByName("mark");
    // The mark decides, not checked_, so a box without a "mark" child runs on_check at each
    // release.
    if (mark != nullptr && mark->visible()) {
        // The mark changes before the operation runs, so code called from there already sees the
        // new state through markVisible().
        mark->setVisible(false);
        KSLog("%@ %@ %@", on_uncheck, on_uncheck_arg.value_or("(null)"), s);
        runOperation(s, on_uncheck, on_uncheck_arg);
    } else {
        if (mark != nullptr) {
            mark->setVisible(true);
        }
        KSLog("%@ %@ %@", on_check, on_check_arg.value_or("(null)"), s);
        runOperation(s, on_check, on_check_arg);
    }
}
