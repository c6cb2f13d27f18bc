/*
 * Shifts its content by a displacement that the pointer, a slide, an autoscroll or a throw can
 * change, and keeps it within limits on both axes. Pointer handlers set the displacement directly
 * and record timed samples, from which the release works out a throw. The program moves only store
 * a velocity, a time or a target, and frame() carries them out step by step. There a slide goes
 * before an autoscroll and an autoscroll before a throw, so one of them moves the content in a
 * given frame. The result is applied as a translation around the base class's frame.
 */
#include "widgets/DragBox.h"

#include <cmath>

#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"

namespace {
KSPoint minus(KSPoint a, KSPoint b) {
    return {a.x - b.x, a.y - b.y};
}

// At or below the minimum gives the minimum, then at or above the maximum the maximum (so the maximum
// wins when the limits cross).
float clampAxis(float value, float low, float high) {
    if (value <= low) {
        value = low;
    }
    if (value >= high) {
        value = high;
    }
    return value;
}
} // namespace

void DragBox::init() {
    DisplayObject::init();
    setStateStop(true);
    button_down = false;
    down_point = KSZeroPoint;
    start_drag_t = 0.0f;
    v = KSZeroPoint;
    speed_ = 0.0f;
    brake_ = 300.0f;
    drag_horizontally = false;
    drag_vertically = false;
    // Both limits start at zero, so clamp() pins the content in place until setAttributes() or
    // setLimits() widens them.
    min_displacement = KSZeroPoint;
    max_displacement = KSZeroPoint;
    displacement_ = KSZeroPoint;
    autoscroll_speed = 500.0f;
    autoscroll_t = 0.0f;
    autoscroll_v = KSZeroPoint;
    autoscroll_target = KSZeroPoint;
    sliding_ = false;
    slide_v = KSZeroPoint;
    clock = 0.0f;
    sample_count = 0;
    sample_head = 0;
}

void DragBox::setAttributes(const XMLAttributes& a) {
    DisplayObject::setAttributes(a);
    const auto number = [&a](const char* key, float& field) {
        if (const std::string* text = a.find(key)) {
            field = PlistValue(*text).floatValue();
        }
    };
    const auto flag = [&a](const char* key, bool& field) {
        if (const std::string* text = a.find(key)) {
            field = PlistValue(*text).boolValue();
        }
    };
    flag("drag_vertically", drag_vertically);
    flag("drag_horizontally", drag_horizontally);
    number("min_displacement_x", min_displacement.x);
    number("min_displacement_y", min_displacement.y);
    number("max_displacement_x", max_displacement.x);
    number("max_displacement_y", max_displacement.y);
    number("autoscroll_speed", autoscroll_speed);
}

// ---- pointer ----

void DragBox::buttonDown(int, KSPoint point) {
    // speed_ can keep its old value here: frame() skips the throw while button_down is set, and
    // release or leave overwrites it.
    autoscroll_t = 0.0f;
    sliding_ = false; // a slide left running (its button released elsewhere) would fight the drag
    button_down = true;
    // This is the pointer position at which the displacement would be zero. A press at x 250 with
    // displacement -50 stores 300, so a move to 230 gives -70 and the content follows without a
    // jump.
    down_point = minus(point, displacement_);
    start_drag_t = clock;
    v = point;
    sample_count = 0;
    sample_head = 0;
    addSample(point);
    KSLog("DragBox buttonDown: %f %f", point.x, point.y);
}

void DragBox::mouseMove(KSPoint point) {
    if (!button_down) {
        return;
    }
    if (drag_horizontally) {
        displacement_.x = point.x - down_point.x;
    }
    if (drag_vertically) {
        displacement_.y = point.y - down_point.y;
    }
    clamp();
    // Held at a limit, the press point moves with the pointer: turning back moves the content at once.
    if (drag_horizontally) {
        down_point.x = point.x - displacement_.x;
    }
    if (drag_vertically) {
        down_point.y = point.y - displacement_.y;
    }
    addSample(point);
}

void DragBox::buttonUp(int, KSPoint point) {
    if (!button_down) {
        return;
    }
    KSLog("DragBox buttonUp: %f %f", point.x, point.y);
    button_down = false;
    // The throw follows the pointer's last moments: the oldest sample within the window (the press
    // itself for a short flick); when the pointer rested longer than that, the last sample.
    const float since = clock - THROW_WINDOW;
    // While button_down is set there is at least one sample, because buttonDown() adds one, so the
    // index can't drop below zero.
    Sample from = samples[(sample_head + sample_count - 1) % samples.size()];
    for (std::size_t i = 0; i < sample_count; ++i) {
        const Sample& s = samples[(sample_head + i) % samples.size()];
        if (s.time >= since) {
            from = s;
            break;
        }
    }
    v = minus(point, from.point);
    dragBy(v, clock - from.time);
    sample_count = 0;
}

void DragBox::mouseEnter() {}

void DragBox::mouseLeave() {
    // Leaving with the button held ends the drag without a throw, and a later buttonUp() returns
    // early because button_down is already false.
    if (button_down) {
        endDrag();
    }
}

void DragBox::endDrag() {
    button_down = false;
    speed_ = 0.0f;
    v = KSZeroPoint;
    sample_count = 0;
}

void DragBox::addSample(KSPoint point) {
    if (sample_count > 0) {
        Sample& last = samples[(sample_head + sample_count - 1) % samples.size()];
        if (last.time == clock) { // several moves within one frame: keep the latest
            last.point = point;
            return;
        }
    }
    // The samples form a ring: when it is full, the head steps past the oldest entry and the new
    // one takes its slot. Order from the head stays oldest to newest, which the search in
    // buttonUp() relies on.
    if (sample_count == samples.size()) {
        sample_head = (sample_head + 1) % samples.size();
        --sample_count;
    }
    samples[(sample_head + sample_count) % samples.size()] = Sample{clock, point};
    ++sample_count;
}

// ---- program moves ----

void DragBox::dragBy(KSPoint delta, float time) {
    // The throw starts at half the average speed: 60 pixels in 0.1 s give 300 pixels per second,
    // which the default brake stops in about one second. Times of a millisecond or less give no
    // throw, which also avoids dividing by zero.
    speed_ = time > 0.001f ? 0.5f * KSLength(delta) / time : 0.0f;
    v = KSNormalize(delta);
}

void DragBox::scrollTo(KSPoint point) {
    const KSPoint middle = center();
    // The displacement sought is the centre minus the point, held within the limits. With the
    // centre at x 400, the point at 1000 and limits -500 to 0, -600 becomes -500; from
    // displacement 0 at speed 500 that takes one second.
    KSPoint nd{middle.x - point.x, middle.y - point.y};
    nd.x = clampAxis(nd.x, min_displacement.x, max_displacement.x);
    nd.y = clampAxis(nd.y, min_displacement.y, max_displacement.y);
    const KSPoint delta = minus(nd, displacement_);
    const float distance = KSLength(delta);
    if (distance < 20.0f || !(autoscroll_speed > 0.0f)) {
        autoscroll_t = 0.0f;
        KSLog("scrollTo: NO SCROLL");
    } else {
        const KSPoint unit = KSNormalize(delta);
        autoscroll_v = {unit.x * autoscroll_speed, unit.y * autoscroll_speed};
        autoscroll_t = distance / autoscroll_speed;
        autoscroll_target = nd;
        KSLog("scrollTo: %f, (%f, %f) nd: (%f, %f)", autoscroll_t, point.x, point.y, nd.x, nd.y);
    }
    // A throw still under way would otherwise wait out the autoscroll in frame() and then carry
    // the content off its target.
    speed_ = 0.0f;
}

void DragBox::startSlide(KSPoint velocity) {
    // Runs until stopSlide() or a press, along both axes whatever the drag flags say. An
    // autoscroll or throw already under way is only paused and goes on afterwards.
    sliding_ = true;
    slide_v = velocity;
}

void DragBox::stopSlide() {
    sliding_ = false;
}

void DragBox::setDisplacement(KSPoint displacement) {
    displacement_ = displacement;
    clamp();
    speed_ = 0.0f;
    autoscroll_t = 0.0f;
}

void DragBox::setLimits(KSPoint min, KSPoint max) {
    min_displacement = min;
    max_displacement = max;
    clamp();
}

void DragBox::setDragAxes(bool horizontally, bool vertically) {
    drag_horizontally = horizontally;
    drag_vertically = vertically;
}

// ---- frame ----

void DragBox::clamp() {
    displacement_.x = clampAxis(displacement_.x, min_displacement.x, max_displacement.x);
    displacement_.y = clampAxis(displacement_.y, min_displacement.y, max_displacement.y);
}

void DragBox::frame(float dt) {
    clock += dt;
    if (sliding_) {
        displacement_.x += slide_v.x * dt;
        displacement_.y += slide_v.y * dt;
    } else if (autoscroll_t > 0.0f) {
        if (autoscroll_t <= dt) {
            displacement_ = autoscroll_target; // land on the target, not a frame's step past it
            autoscroll_t = 0.0f;
        } else {
            displacement_.x += autoscroll_v.x * dt;
            displacement_.y += autoscroll_v.y * dt;
            autoscroll_t -= dt;
        }
    } else if (!button_down && speed_ != 0.0f) {
        const KSPoint before = displacement_;
        if (drag_horizontally) {
            displacement_.x += v.x * speed_ * dt;
        }
        if (drag_vertically) {
            displacement_.y += v.y * speed_ * dt;
        }
        const float b = dt * brake_;
        // Stopping once the whole part of the speed is below this frame's braking keeps speed_
        // from going negative and reversing the throw. With a braking step of 6, a speed of 6.5
        // drops to 0.5 and the next frame ends it.
        if (std::floor(speed_) < b) {
            speed_ = 0.0f;
        } else {
            speed_ -= b;
        }
        clamp();
        // A throw that ran into a limit has nothing left to move: it ends there.
        if (dt > 0.0f && displacement_.x == before.x && displacement_.y == before.y) {
            speed_ = 0.0f;
        }
    }
    // Slides and autoscrolls have not been clamped yet, and limits read by setAttributes() first
    // take effect here.
    clamp();

    Render* r = render().get();
    if (r != nullptr) {
        r->push();
        r->translate(displacement_);
    }
    DisplayObject::frame(dt);
    if (r != nullptr) {
        r->pop();
    }
}
