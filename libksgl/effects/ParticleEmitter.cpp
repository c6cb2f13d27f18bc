/*
 * Turns frame time into whole particles with random properties and passes them to a particle
 * system. frame() works out how many are due, and emitWithCount() finds the system, draws the
 * values and emits the particles one by one. speed_ is a rate for a stream but a count for a
 * burst. rest_ carries time between stream frames, and burst_done lets reset() tell a spent burst
 * from an emitter that was switched off by other means.
 */
#include "effects/ParticleEmitter.h"

#include <cmath>
#include <numbers>

#include "core/KSLog.h"
#include "core/KSRandom.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "effects/ParticleSystem.h"
#include "render/Render.h"

namespace {

float number(const std::string& text) {
    return PlistValue(text).floatValue();
}

float numberOr(const XMLAttributes& a, std::string_view name, float fallback) {
    const std::string* v = a.find(name);
    return v ? number(*v) : fallback;
}

// The bare name gives the minimum, name_min overrides it, name_max gives the maximum (else the minimum).
ParticleEmitter::Range range(const XMLAttributes& a, const std::string& name) {
    ParticleEmitter::Range r;
    // For "energy", a bare 2 gives 2 to 2, a bare 2 with energy_max 3 gives 2 to 3, and energy_max
    // 3 alone gives 0 to 3.
    r.min = numberOr(a, name + "_min", numberOr(a, name, 0.0f));
    r.max = numberOr(a, name + "_max", r.min);
    return r;
}

// A value from [min, max], both ends included, with the next draw of the game's generator.
float randf(float min, float max) {
    const int r = KSRand();
    return min + (max - min) * (static_cast<float>(r) / static_cast<float>(KS_RAND_MAX));
}

float randf(ParticleEmitter::Range r) {
    return randf(r.min, r.max);
}

// A whole number of particles; absurd counts (a stalled frame at a huge rate) are capped.
int toCount(float c) {
    // The comparison comes before the cast because converting a float too large for an int is
    // undefined.
    return c < 1.0e6f ? static_cast<int>(c) : 1000000;
}

constexpr float kRadiansPerDegree = 2.0f * std::numbers::pi_v<float> / 360.0f;

} // namespace

void ParticleEmitter::init() {
    DisplayObject::init();
    setAutoremove(true);
    ps.reset();
    system_name.clear();
    position_area = KSZeroRect;
    direction_ = 0.0f;
    spread_ = 0.0f;
    min_r = 0.0f;
    max_r = 0.0f;
    energy_ = {};
    gravity_ = {};
    radial_acc = {};
    tangential_acc = {};
    spin_ = {};
    once_ = false;
    speed_ = 0.0f;
    rest_ = 0.0f;
    reported_missing = false;
    burst_done = false;
}

void ParticleEmitter::setAttributes(const XMLAttributes& a) {
    direction_ = numberOr(a, "direction", 0.0f) * kRadiansPerDegree;
    spread_ = numberOr(a, "spread", 0.0f) * kRadiansPerDegree;
    min_r = numberOr(a, "speed_min", 0.0f);
    max_r = numberOr(a, "speed_max", 0.0f);
    if (const std::string* v = a.find("speed")) {
        speed_ = number(*v);
    }
    // Read after "speed" into the same field, so "count" wins when both are given.
    if (const std::string* v = a.find("count")) {
        speed_ = number(*v);
    }
    if (const std::string* v = a.find("once")) {
        once_ = PlistValue(*v).boolValue();
    }
    energy_ = range(a, "energy");
    gravity_ = range(a, "gravity");
    spin_ = range(a, "spin");
    tangential_acc = range(a, "tangential");
    radial_acc = range(a, "radial");
    const std::string* left = a.find("position_left");
    const std::string* right = a.find("position_right");
    const std::string* top = a.find("position_top");
    const std::string* bottom = a.find("position_bottom");
    // The area changes only when all four edges are present. Edges are turned into a size: left
    // -10 and right 30 give a width of 40.
    if (left && right && top && bottom) {
        const float l = number(*left), t = number(*top);
        position_area = KSMakeRect(l, t, number(*right) - l, number(*bottom) - t);
    }
    if (const std::string* v = a.find("system_name")) {
        system_name = *v;
    }
    DisplayObject::setAttributes(a);
}

ParticleSystem* ParticleEmitter::system() const {
    return ps.lock().get();
}

ParticleSystem* ParticleEmitter::findSystem() {
    if (ParticleSystem* known = system()) {
        return known;
    }
    ParticleSystem* found = nullptr;
    if (!system_name.empty()) {
        DisplayObject* named = getParentChildWithName(system_name);
        found = dynamic_cast<ParticleSystem*>(named);
        // A failed search is repeated at the next emission, so it is logged only the first time; a
        // success is logged even after a failure.
        if (found != nullptr || !reported_missing) {
            KSLog("finding ps by name %@ found: %@ (child of: %@)", system_name, named,
                  named ? named->parent() : nullptr);
        }
    } else {
        found = getParentOfClass<ParticleSystem>();
    }
    if (found == nullptr) {
        if (!reported_missing) {
            reported_missing = true;
            KSLog("NO ParticleSysmen found");
        }
        return nullptr;
    }
    // Being a weak reference, this empties when the system is destroyed, and the next emission
    // searches again.
    ps = found->self<ParticleSystem>();
    return found;
}

void ParticleEmitter::emitWithCount(int count) {
    ParticleSystem* target = findSystem();
    if (target == nullptr || count <= 0) {
        return;
    }
    // Where the emitter is drawn, in scene coordinates: the frame calls this in its parent's space.
    KSPoint o = absolutePosition();
    if (Render* r = render().get()) {
        o = r->translatePoint(position());
    }
    const float left = KSMinX(position_area), right = KSMaxX(position_area);
    const float top = KSMinY(position_area), bottom = KSMaxY(position_area);
    for (int i = 0; i < count; ++i) {
        Particle p;
        // randf() takes a draw even when both ends are equal, so each particle uses nine draws
        // whatever its settings. Reordering these calls would give different particles for the
        // same random sequence.
        const float x = randf(left, right);
        const float y = randf(top, bottom);
        p.position = {x + o.x, y + o.y};
        p.energy = p.max_energy = randf(energy_);
        // The spread reaches to both sides: direction 0 with a spread of 90 degrees covers a half
        // circle, from -90 to 90.
        const float a = randf(direction_ - spread_, direction_ + spread_);
        const float speed = randf(min_r, max_r);
        // The minus sign makes angle 0 point up, since y grows downwards: 0 degrees gives (0,
        // -speed) and 90 degrees gives (speed, 0).
        p.speed = {speed * std::sin(a), -speed * std::cos(a)};
        p.acc = {0.0f, randf(gravity_)};
        p.tangential_acc = randf(tangential_acc);
        p.radial_acc = randf(radial_acc);
        p.spin = randf(spin_);
        p.angle = 0.0f;
        target->emit(p);
    }
}

void ParticleEmitter::frame(float dt) {
    if (enabled()) {
        if (once_) {
            // A fractional count is rounded up, so 2.5 makes 3 particles.
            emitWithCount(toCount(std::ceil(speed_)));
            setEnabled(false);
            burst_done = true;
        } else if (speed_ > 0.0f) {
            // Whole particles are emitted early; the time they were early is carried (as a negative
            // rest) into the next frames, so the stream keeps its rate at any frame time.
            const float t = dt + rest_;
            // At speed 8 with frames of 0.0625 s, the first frame has 0.5 due, emits 1 and leaves
            // a rest of -0.0625. The next frame then has t = 0 and emits none, which makes 1
            // particle in 0.125 s.
            const float c = std::ceil(speed_ * t);
            if (c > 0.0f) {
                emitWithCount(toCount(c));
            }
            // Uses the uncapped c, so particles cut off by toCount() are dropped rather than made
            // up later. The speed_ > 0 test above keeps this division valid.
            rest_ = t - c / speed_;
        }
    }
    DisplayObject::frame(dt);
}

void ParticleEmitter::reset() {
    DisplayObject::reset();
    rest_ = 0.0f;
    // Only an emitter that its own burst switched off is enabled again; one disabled from outside
    // stays off.
    if (burst_done) {
        burst_done = false;
        setEnabled(true);
    }
}
