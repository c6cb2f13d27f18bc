/*
 * Plays a list of timed pictures on top of the ordinary display object behaviour. Frames come from
 * the XML element or from addFrame(), which also sums their lengths; getFrameAt() maps a time to a
 * picture using that sum. An affine animation set on the object moves the picture too, and then
 * decides when the whole is finished.
 */
#include "scene/Animation.h"

#include <cmath>

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "scene/AffineAnimation.h"

Ref<Frame> Frame::initWithImageData(Ref<ImageData> image, float length) {
    auto frame = KSMake<Frame>();
    frame->imdata = std::move(image);
    frame->length = length;
    return frame;
}

void Animation::init() {
    DisplayObject::init();
    frames.clear();
    loop_ = false;
    length = 0.0f;
}

void Animation::addFrame(Ref<ImageData> image, float frame_length) {
    frames.push_back(Frame::initWithImageData(std::move(image), frame_length));
    length += frame_length;
}

ImageData* Animation::getFrameAt(float time) const {
    if (frames.empty()) {
        return nullptr;
    }
    // A single picture is shown at any time, whatever its length.
    if (frames.size() < 2) {
        return frames.back()->imageData().get();
    }
    float f;
    if (time < length) {
        f = time;
    } else if (loop_) {
        // Time within the current run: length 2 and time 5 give 5 - 2 * 2 = 1.
        f = length > 0.0f ? time - length * std::trunc(time / length) : 0.0f;
    } else {
        f = length;
    }
    float start = 0.0f;
    for (const auto& frame : frames) {
        // A frame covers the time after its start up to and including its end: with two lengths of
        // 0.5, f = 0.5 picks the first frame and 0.7 the second.
        if (start < f && f <= start + frame->len()) {
            return frame->imageData().get();
        }
        start += frame->len();
    }
    return frames.back()->imageData().get();
}

bool Animation::finished() const {
    if (loop_) {
        return false;
    }
    if (animation() != nullptr) {
        return time() >= animation()->len();
    }
    // With fewer than two frames len() is 0, so such an animation counts as finished from time 0
    // on.
    return time() >= len();
}

void Animation::frame(float dt) {
    DisplayObject::frame(dt);
    Render* r = render().get();
    if (r == nullptr) {
        return;
    }
    // The affine animation's colour applies to this picture only: it must not leak into what is drawn next.
    r->push();
    r->pushColor();
    // DisplayObject::frame() has already popped its own transform, so the pose has to be applied
    // again for the picture.
    if (animation() != nullptr) {
        animation()->apply(*r, time() + dt);
    }
    if (ImageData* picture = getFrameAt(time() + dt)) {
        r->setImageData(picture);
        r->drawRect(rect());
    }
    r->popColor();
    r->pop();
}

void Animation::loadFromXMLElement(const XMLElement& element) {
    DisplayObject::loadFromXMLElement(element);
    if (const std::string* v = element.attributes().find("loop")) {
        loop_ = PlistValue(*v).boolValue();
    }
    for (const auto& child : element.children()) {
        if (child->name() != "frame") {
            continue;
        }
        const XMLAttributes& a = child->attributes();
        // Without a renderer the picture is null, yet the frame is still added and takes up its
        // time.
        Ref<ImageData> picture = render() ? render()->loadImage(a.get("filename")) : nullptr;
        addFrame(picture, PlistValue(a.get("length")).floatValue());
    }
}
