/*
 * Moves its children along a path by shifting the render transform rather than their own
 * positions. The first frame fixes the start, the distance and the flight time; later frames ask
 * positionAt() for the current point and draw the children there. Once the time is up, the
 * children are dropped and the object may leave its parent.
 */
#include "effects/Fly.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"

void Fly::init() {
    DisplayObject::init();
    setAutoremove(true);
    source_ = KSZeroPoint;
    destination_ = KSZeroPoint;
    delta = KSZeroPoint;
    dlen = 0.0f;
    tng = KSZeroPoint;
    disp_ = 0.0f;
    speed_ = 0.0f;
    fly_time = 0.0f;
    arrived = false;
}

void Fly::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    const std::string* x = a.find("to_x");
    const std::string* y = a.find("to_y");
    if (x && y) {
        destination_ = KSMakePoint(PlistValue(*x).floatValue(), PlistValue(*y).floatValue());
    }
    if (const std::string* v = a.find("speed")) {
        speed_ = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("fly_time")) {
        fly_time = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("disp")) {
        disp_ = PlistValue(*v).floatValue();
    }
}

void Fly::start() {
    source_ = absolutePosition();
    delta = {destination_.x - source_.x, destination_.y - source_.y};
    dlen = KSLength(delta);
    // A flight time already given wins over the speed. Otherwise 300 pixels at speed 150 take 2
    // seconds; a distance of 0 gives a time of 0, which also ends the flight at once.
    if (speed_ >= 0.0f && fly_time == 0.0f) {
        // No speed: a flight that never ends, which positionAt and frame treat as over at once.
        fly_time = speed_ > 0.0f ? dlen / speed_ : std::numeric_limits<float>::infinity();
    }
    // The direction of flight turned by a quarter: a delta of (100, 0) gives (0, 1).
    tng = KSNormalize(KSMakePoint(-delta.y, delta.x));
}

KSPoint Fly::positionAt(float t) const {
    // A flight without a usable time is over at once.
    if (!(fly_time > 0.0f) || !std::isfinite(fly_time) || t >= fly_time) {
        return destination_;
    }
    const float f = t / fly_time;
    KSPoint p{source_.x + delta.x * f, source_.y + delta.y * f};
    // The sine is 0 at both ends and 1 halfway, so the arc still meets source and target. With
    // disp 0.25 and a length of 200 the middle is 50 pixels off the line.
    if (disp_ != 0.0f) {
        const float bulge = std::sin(t * std::numbers::pi_v<float> / fly_time) * disp_ * dlen;
        p.x += tng.x * bulge;
        p.y += tng.y * bulge;
    }
    return p;
}

void Fly::frame(float dt) {
    if (time() == 0.0f) {
        start();
    }
    const KSPoint p = positionAt(time());
    Render* r = render().get();
    if (r != nullptr) {
        // The flight is in screen coordinates, whatever the parents' transforms. The base frame
        // translates by the rectangle's origin, so the children land exactly on p.
        r->push();
        r->identity();
        r->translate(KSMakePoint(p.x - rect().origin.x, p.y - rect().origin.y));
    }
    DisplayObject::frame(dt);
    if (r != nullptr) {
        r->pop();
    }
    const bool over = !(fly_time > 0.0f) || !std::isfinite(fly_time) || time() >= fly_time;
    if (!over) {
        return;
    }
    if (!arrived) {
        arrived = true;
        clear();
        setEnabled(false);
    }
    // This stays last because the parent may hold the last reference to this object.
    DisplayObject* holder = parent();
    if (autoremove() && holder != nullptr) {
        holder->removeChild(this);
    }
}
