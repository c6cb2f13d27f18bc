/*
 * Compares its clock with the period before passing the frame on, so a restart takes effect within
 * the same frame.
 */
#include "effects/Loop.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"

void Loop::init() {
    DisplayObject::init();
    period_ = 0.0f;
    first_frame = true;
}

void Loop::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("period")) {
        period_ = PlistValue(*v).floatValue();
    }
    DisplayObject::setAttributes(a);
}

void Loop::frame(float dt) {
    if (first_frame) {
        first_frame = false;
        reset();
    }
    // A time exactly equal to the period already restarts.
    if (period_ <= time()) {
        reset();
    }
    DisplayObject::frame(dt);
}
