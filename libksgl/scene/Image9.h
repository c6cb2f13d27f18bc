#pragma once
// A picture drawn as a nine-patch: fixed corners, stretched edges and a stretched middle, for frames
// and panels of any size. The pieces are drawn from (0, 0) of the drawing space current when the
// object draws (its parent's origin), in the current colour; the object's own position and colour
// apply to its children.

#include <string>

#include "scene/DisplayObject.h"

class Image9 : public DisplayObject {
public:
    using DisplayObject::initWithRect;
    void initWithRect(const KSRect& rect, const std::string& filename, float corner);
    // "filename" and "corner", then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    void frame(float dt) override;

    float corner() const { return corner_; }
    const Ref<ImageData>& imageData() const { return imdata; }

private:
    void loadPicture(const std::string& filename);

    Ref<ImageData> imdata;
    float corner_ = 0.0f;
};
