#pragma once
// A bar that shows the left part of its picture in proportion to a value from 0 to 1.

#include <string>

#include "scene/DisplayObject.h"
#include "scene/LoadingProgress.h"

class Progress : public DisplayObject, public KSProgressDisplay {
public:
    using DisplayObject::initWithRect;
    void initWithRect(const KSRect& rect, const std::string& filename);
    // The common attributes, then "filename" (an empty rectangle takes the picture's size).
    void setAttributes(const XMLAttributes& attributes) override;
    float value() const { return value_; }
    void setValue(float value) override { value_ = value; }
    void frame(float dt) override;

private:
    Ref<ImageData> imdata;
    float value_ = 0.0f;
};

// Draws the left `value` of a picture over the left `value` of a rectangle.
void KSDrawFilledPicture(Render& render, const ImageData* picture, const KSRect& rect, float value);
