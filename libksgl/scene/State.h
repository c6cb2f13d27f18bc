#pragma once
// Named states of display objects (position, size, colour, visibility, enabled flag) and the action
// that moves and fades an object to one over a transition time.

#include <string>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"
#include "scene/Action.h"

class XMLElement;

class State : public KSObject {
public:
    static Ref<State> init();
    // The name argument is not kept: states are found by the key they are stored under.
    static Ref<State> initWithRect(const KSRect& rect, const std::string& name, Color color, bool visible,
                                   bool enabled);
    // From a "state" element: "name", "x", "y", "w", "h" (0 when absent), "color" (opaque white),
    // "visible", "enabled" (true), "on_end".
    static Ref<State> initWithXMLElement(const XMLElement& element);

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& onEnd() const { return on_end; }
    Color color() const { return color_; }
    const KSRect& rect() const { return rect_; }
    bool visible() const { return visible_; }
    bool enabled() const { return enabled_; }

private:
    KSRect rect_;
    Color color_{0xFFFFFFFFu};
    bool visible_ = true;
    bool enabled_ = true;
    std::string name_;
    std::string on_end;
};

// A timed switch: moves the target's position and blends its colour towards the state; at the end
// applies the state's visibility and colour, calls its end operation and reports the completed switch.
class SwitchStateAction : public Action {
public:
    static Ref<SwitchStateAction> initWithState(Ref<State> state, float seconds);
    void start() override;
    void frame(float dt) override;
    bool done() const override { return t >= total; }

private:
    float t = 0.0f;
    float total = 0.0f;
    KSRect start_rect;
    Color start_color{0xFFFFFFFFu};
    Ref<State> state;
};
