#pragma once
// A track filled up to its value (when it has a picture) and a knob the player drags along the slider's
// width. Every press and every move while dragging reports the value to the scene operation named in
// "on_change", as text with six decimals.

#include <string>

#include "scene/DisplayObject.h"

class Slider : public DisplayObject {
public:
    using DisplayObject::initWithRect;
    void initWithRect(const KSRect& rect, const std::string& filename);
    // "key_filename" (the knob) and "on_change", then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    float value() const { return value_; }
    void setValue(float value) { value_ = value; }
    bool focused() const { return focused_; }
    const KSRect& knobRect() const { return srect; }

    void buttonDown(int code, KSPoint point) override;
    void buttonUp(int code, KSPoint point) override;
    void mouseMove(KSPoint point) override;
    void callOnChangeHandler();
    void frame(float dt) override;

private:
    Ref<ImageData> imdata;
    Ref<ImageData> kdata;
    float value_ = 0.0f;
    KSRect srect;
    bool focused_ = false;
    std::string on_change;
};
