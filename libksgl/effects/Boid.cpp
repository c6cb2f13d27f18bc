/*
 * Moves one boid by its velocity, derives its heading from that velocity and draws the sprite
 * rotated to match. The same velocity decides which other boids count as in front of it.
 */
#include "effects/Boid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/Render.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

float arccos(float x) {
    // Rounding can push a normalised component just past 1, where acos would give NaN.
    return std::acos(std::clamp(x, -1.0f, 1.0f));
}

// Turn of a picture that faces left, so that it faces along the unit vector (nx, ny); y points down.
float headingFor(float nx, float ny) {
    // Each quadrant adds its own base angle. Flying right and up, (0.6, -0.8) gives 90° +
    // arccos(0.8), about 127°.
    if (nx > 0.0f) {
        return ny > 0.0f ? kPi + arccos(nx) : kPi / 2.0f + arccos(-ny);
    }
    return ny > 0.0f ? 3.0f * kPi / 2.0f + arccos(ny) : arccos(-nx);
}
} // namespace

void Boid::init() {
    Sprite::init();
    v_ = KSZeroPoint;
    heading_ = 0.0f;
}

bool Boid::see(const Boid& other, float distance) const {
    const KSPoint to{other.rect().origin.x - rect().origin.x, other.rect().origin.y - rect().origin.y};
    const float length = KSLength(to);
    const float speed = KSLength(v_);
    if (length == 0.0f || speed == 0.0f || length > distance) {
        return false;
    }
    // This is the cosine of the angle, so exactly 90° is not seen.
    return (v_.x * to.x + v_.y * to.y) / (speed * length) > 0.0f;
}

void Boid::frame(float dt) {
    KSRect r = rect();
    r.origin.x += v_.x * dt;
    r.origin.y += v_.y * dt;
    setRect(r);
    const float speed = KSLength(v_);
    // A boid at rest has no direction to normalise, so it keeps its last heading.
    if (speed > 0.0f) {
        heading_ = headingFor(v_.x / speed, v_.y / speed);
    }
    Render* renderer = render().get();
    if (renderer == nullptr) {
        Sprite::frame(dt);
        return;
    }
    renderer->push();
    // Shifting to the position and back around the rotation makes that point the pivot instead of
    // the coordinate origin.
    renderer->translate(r.origin);
    renderer->rotate(heading_ * 180.0f / kPi);
    renderer->translate(KSMakePoint(-r.origin.x, -r.origin.y));
    Sprite::frame(dt);
    renderer->pop();
}
