#pragma once
// One picture stretched over the object's rectangle, or, without a picture, the rectangle filled with
// the object's colour. Mouse hits can be limited to the picture's opaque pixels (alpha above 5).

#include <string>

#include "scene/DisplayObject.h"

class Bitmap;

class Image : public DisplayObject {
public:
    void init() override;
    // A plain rectangle of that colour.
    void initWithRect(const KSRect& rect, Color color);
    // The picture of a data file; an empty rectangle takes the picture's size.
    void initWithRect(const KSRect& rect, const std::string& filename);
    using DisplayObject::initWithRect;

    // "filename" and "alphahittest", then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    void frame(float dt) override;
    bool hitTest(KSPoint point) override;

    const Ref<ImageData>& imageData() const { return imdata; }
    void setImageData(Ref<ImageData> image) { imdata = std::move(image); }
    const std::string& filename() const { return filename_; }
    bool alphaHitTest() const { return alpha_hit_test; }

private:
    void loadPicture(const std::string& filename);

    Ref<ImageData> imdata;
    bool alpha_hit_test = false;
    std::string filename_;
    Ref<Bitmap> bmp;
};
