/*
 * Turns the pointer's horizontal position into a fraction of the track's width and reports it to
 * the scene. A press sets `focused_` and takes the scene's mouse focus, moves count only while
 * that flag is set, and the release clears both. Each frame derives the filled track and the
 * knob's place from the value, so knobRect is current only after a frame.
 */
#include "widgets/Slider.h"

#include <algorithm>

#include "core/KSLog.h"
#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "widgets/Progress.h"

void Slider::initWithRect(const KSRect& rect, const std::string& filename) {
    DisplayObject::initWithRect(rect);
    imdata = render() ? render()->loadImage(filename) : nullptr;
    // Drops the knob too, so "key_filename" has to be applied after this call.
    kdata = nullptr;
    srect = KSZeroRect;
    value_ = 0.5f;
    focused_ = false;
}

void Slider::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("key_filename")) {
        kdata = render() ? render()->loadImage(*v) : nullptr;
        srect = kdata ? KSMakeRect(0, 0, kdata->size().width, kdata->size().height) : KSZeroRect;
    }
    if (const std::string* v = a.find("on_change")) {
        on_change = *v;
    }
    DisplayObject::setAttributes(a);
}

void Slider::buttonDown(int, KSPoint point) {
    value_ = (point.x - rect().origin.x) / rect().size.width;
    focused_ = true;
    if (Scene* s = scene()) {
        s->setMouseFocus(self<DisplayObject>());
    }
    callOnChangeHandler();
}

void Slider::mouseMove(KSPoint point) {
    if (!focused_) {
        return;
    }
    // On a track 200 wide starting at x = 100, x = 150 gives 0.25, while x = 350 gives 1.25 and is
    // held to 1.
    value_ = std::clamp((point.x - rect().origin.x) / rect().size.width, 0.0f, 1.0f);
    callOnChangeHandler();
}

void Slider::buttonUp(int, KSPoint) {
    focused_ = false;
    if (Scene* s = scene()) {
        s->setMouseFocus(nullptr);
    }
}

// setValue does not come through here, so an operation like BaseScene::setVolume can write the
// value back without setting off another report.
void Slider::callOnChangeHandler() {
    Scene* s = scene();
    if (s == nullptr || on_change.empty()) {
        return;
    }
    s->callOperation(on_change, HandlerArg{KSFormat("%f", value_), nullptr});
}

void Slider::frame(float dt) {
    const KSRect& box = rect();
    // At 0 the knob's left edge is at the slider's left edge, at 1 its centre is on the right edge.
    srect.origin.x = (box.size.width - 0.5f * srect.size.width) * value_;
    // Centres the knob vertically: 40 high on a track of 30 gives -5, so 5 stick out above and
    // below.
    srect.origin.y = -0.5f * (srect.size.height - box.size.height);
    if (Render* r = render().get()) {
        if (imdata) {
            KSDrawFilledPicture(*r, imdata.get(), box, value_);
        }
        r->push();
        r->translate(box.origin);
        r->setImageData(kdata.get());
        r->drawRect(srect);
        r->pop();
    }
    DisplayObject::frame(dt);
}
