#pragma once
// A display object that makes particles for a ParticleSystem (element "particle_emitter"): either a
// steady stream of `speed` particles a second, or, with `once`, one burst of that many particles in its
// first frame, after which it switches itself off and (with autoremove, the default) leaves the tree.
//
// Every property of a new particle is drawn from a range with the game's one random generator, in a
// fixed order per particle: birth place x, y; life span; launch angle, launch speed; gravity;
// tangential, radial acceleration; spin. The launch angle is measured from straight up, clockwise.
//
// The system fed is the one named by `system_name` (looked up among the children of the ancestors), or
// else the nearest ancestor that is a ParticleSystem; it is found on the first emission. The emitter
// does not own it. Particles are born in the emitter's birth area, placed where the emitter is drawn.

#include <string>

#include "scene/DisplayObject.h"

class ParticleSystem;

class ParticleEmitter : public DisplayObject {
public:
    // A [min, max] range; a value drawn from it can be either end.
    struct Range {
        float min = 0.0f;
        float max = 0.0f;
    };

    void init() override;
    // "direction", "spread" (degrees), "speed_min", "speed_max", "speed", "count", "once", the ranged
    // "energy", "gravity", "spin", "tangential", "radial" (bare name, _min, _max), "position_left",
    // "position_right", "position_top", "position_bottom", "system_name"; then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;

    // Makes `count` particles and hands them to the system. Without a system they are lost (logged once).
    void emitWithCount(int count);
    // Emits by rate or burst while enabled, then advances the children.
    void frame(float dt) override;
    // Arms the emitter again: a burst emitter that has burst bursts again, a stream starts afresh.
    void reset() override;

    // The system fed, nullptr until found (or when it is gone).
    ParticleSystem* system() const;

    const std::string& systemName() const { return system_name; }
    void setSystemName(std::string_view name) { system_name = name; }
    // Birth area, relative to the emitter's place.
    const KSRect& birthArea() const { return position_area; }
    void setBirthArea(const KSRect& area) { position_area = area; }
    // Radians.
    float direction() const { return direction_; }
    float spread() const { return spread_; }
    void setDirection(float radians, float spread_radians) {
        direction_ = radians;
        spread_ = spread_radians;
    }
    Range launchSpeed() const { return {min_r, max_r}; }
    void setLaunchSpeed(Range r) {
        min_r = r.min;
        max_r = r.max;
    }
    Range energy() const { return energy_; }
    void setEnergy(Range r) { energy_ = r; }
    Range gravity() const { return gravity_; }
    void setGravity(Range r) { gravity_ = r; }
    Range radialAcc() const { return radial_acc; }
    void setRadialAcc(Range r) { radial_acc = r; }
    Range tangentialAcc() const { return tangential_acc; }
    void setTangentialAcc(Range r) { tangential_acc = r; }
    Range spin() const { return spin_; }
    void setSpin(Range r) { spin_ = r; }
    bool once() const { return once_; }
    // Particles a second, or the size of the burst with `once`.
    float speed() const { return speed_; }
    void setRate(float per_second) {
        speed_ = per_second;
        once_ = false;
    }
    void setBurst(float count) {
        speed_ = count;
        once_ = true;
    }
    // Time carried over between frames by the stream (negative after emitting ahead).
    float rest() const { return rest_; }

private:
    ParticleSystem* findSystem();

    WeakRef<ParticleSystem> ps;
    std::string system_name;
    KSRect position_area;
    float direction_ = 0.0f;
    float spread_ = 0.0f;
    float min_r = 0.0f;
    float max_r = 0.0f;
    Range energy_;
    Range gravity_;
    Range radial_acc;
    Range tangential_acc;
    Range spin_;
    bool once_ = false;
    float speed_ = 0.0f;
    float rest_ = 0.0f;
    bool reported_missing = false;
    bool burst_done = false; // switched off by its own burst
};
