/*
 * Builds states from values or XML and plays the timed change from an object's present look to a
 * state. start records the look, and frame then works from that record and the elapsed time, so
 * start must come first. An action whose target is gone does nothing.
 */
#include "scene/State.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "scene/DisplayObject.h"
#include "scene/Scene.h"

Ref<State> State::init() {
    return KSMake<State>();
}

Ref<State> State::initWithRect(const KSRect& rect, const std::string&, Color color, bool visible,
                               bool enabled) {
    auto state = KSMake<State>();
    state->rect_ = rect;
    state->color_ = color;
    state->visible_ = visible;
    state->enabled_ = enabled;
    return state;
}

Ref<State> State::initWithXMLElement(const XMLElement& element) {
    auto state = KSMake<State>();
    const XMLAttributes& a = element.attributes();
    auto number = [&](const char* key) { return PlistValue(a.get(key)).floatValue(); };
    state->name_ = a.get("name");
    state->rect_ = KSMakeRect(number("x"), number("y"), number("w"), number("h"));
    if (const std::string* color = a.find("color")) {
        state->color_ = KSMakeColorFromCString(*color);
    }
    if (const std::string* visible = a.find("visible")) {
        state->visible_ = PlistValue(*visible).boolValue();
    }
    if (const std::string* enabled = a.find("enabled")) {
        state->enabled_ = PlistValue(*enabled).boolValue();
    }
    state->on_end = a.get("on_end");
    return state;
}

Ref<SwitchStateAction> SwitchStateAction::initWithState(Ref<State> state, float seconds) {
    auto action = KSMake<SwitchStateAction>();
    action->state = std::move(state);
    action->total = seconds;
    return action;
}

void SwitchStateAction::start() {
    DisplayObject* target = this->target();
    if (target == nullptr) {
        return;
    }
    start_rect = target->rect();
    start_color = target->color();
    // The enabled flag changes at the start of the switch, whereas visibility waits for the end.
    target->setEnabled(state->enabled());
}

void SwitchStateAction::frame(float dt) {
    DisplayObject* target = this->target();
    if (target == nullptr) {
        return;
    }
    t += dt;
    // The comparison both caps the fraction at 1 and avoids dividing by a zero total. With a total
    // of 0.5 and t at 0.25, f is 0.5 and x going from 100 to 200 stands at 150. A total of zero
    // finishes on the first frame.
    const float f = total > t ? t / total : 1.0f;
    const KSRect& goal = state->rect();
    // Only the position is interpolated; the state's width and height are not applied here.
    target->moveTo({start_rect.origin.x + (goal.origin.x - start_rect.origin.x) * f,
                    start_rect.origin.y + (goal.origin.y - start_rect.origin.y) * f});
    target->setColor(KSLerpColor(start_color, state->color(), f));
    if (f >= 1.0f) {
        target->setVisible(state->visible());
        target->setColor(state->color());
        if (!state->onEnd().empty()) {
            // The end operation runs before the switch is reported, and only if the target belongs
            // to a scene. It is called without an argument, so a name registered with one is not
            // found.
            if (Scene* scene = target->scene()) {
                scene->callOperation(state->onEnd());
            }
        }
        target->stateSwitchComplete();
    }
}
