#include "widgets/Progress.h"

#include <cmath>

#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"

void KSDrawFilledPicture(Render& render, const ImageData* picture, const KSRect& rect, float value) {
    // The filled part grows and shrinks by whole points: a bar that runs down with a clock then changes
    // the picture only when a point is crossed, not every frame (a frame that draws what the last one drew
    // is not drawn again).
    if (rect.size.width > 0.0f) {
        value = std::floor(rect.size.width * value + 0.5f) / rect.size.width;
    }
    render.setImageData(picture, KSMakeRect(0, 0, value, 1));
    render.drawRect(KSMakeRect(rect.origin.x, rect.origin.y, rect.size.width * value, rect.size.height));
}

void Progress::initWithRect(const KSRect& rect, const std::string& filename) {
    DisplayObject::initWithRect(rect);
    imdata = render() ? render()->loadImage(filename) : nullptr;
    value_ = 0.5f;
}

void Progress::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    if (const std::string* v = a.find("filename")) {
        imdata = render() ? render()->loadImage(*v) : nullptr;
        if (KSIsEmptyRect(rect()) && imdata) {
            setSize(imdata->size());
        }
    }
}

void Progress::frame(float dt) {
    if (Render* r = render().get()) {
        KSDrawFilledPicture(*r, imdata.get(), rect(), value_);
    }
    DisplayObject::frame(dt);
}
