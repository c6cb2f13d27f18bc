#pragma once
// A flock of sprites that fly by the classic boids rules (element "boids"): each frame every boid steers
// towards the others it sees (cohesion), away from those too close (separation), along with their
// velocities (alignment), and back into the flock's rectangle when it has left it (bounding); its speed
// is then kept between `min_speed` and `max_speed`. Boids are updated one after the other, each one
// already seeing the new velocities of those before it.
//
// Positions are the boids' rectangle origins in the flock's own coordinates; the flock keeps them
// within its rectangle, (0, 0) … (w, h) in those coordinates. Velocities are in pixels per second.

#include <string>
#include <vector>

#include "scene/DisplayObject.h"

class Boid;

class Boids : public DisplayObject {
public:
    void init() override;
    // The common attributes, then "filename", "min_speed", "max_speed", "min_distance", "vis_distance",
    // "cohesion_k", "separation_k", "alignment_k", and last "count": that many boids made from the
    // sprite file, each with a random velocity of -50 … 49 pixels per second on each axis.
    void setAttributes(const XMLAttributes& attributes) override;

    // Adds a boid made from the sprite file, with a random velocity.
    Boid* addBoid();

    // The steering rules for one boid, as velocity changes.
    KSPoint cohesionFor(const Boid& boid) const;
    KSPoint separationFor(const Boid& boid) const;
    KSPoint alignmentFor(const Boid& boid) const;
    KSPoint boundingFor(const Boid& boid) const;
    // The velocity after the rules and the speed limits.
    KSPoint steer(const Boid& boid) const;

    // Steers every boid in order, then advances and draws them.
    void frame(float dt) override;

    const std::vector<Ref<Boid>>& boids() const { return boids_; }
    const std::string& spriteFilename() const { return sprite_filename; }
    float maxSpeed() const { return max_speed; }
    float minSpeed() const { return min_speed; }
    void setSpeedLimits(float min, float max) {
        min_speed = min;
        max_speed = max;
    }
    void setWeights(float cohesion, float separation, float alignment) {
        cohesion_k = cohesion;
        separation_k = separation;
        alignment_k = alignment;
    }
    void setDistances(float min, float vis) {
        min_distance = min;
        vis_distance = vis;
    }

private:
    std::string sprite_filename;
    std::vector<Ref<Boid>> boids_;
    float max_speed = 500.0f;
    float min_speed = 100.0f;
    float cohesion_k = 1.0f;
    float separation_k = 1.0f;
    float alignment_k = 1.0f;
    float min_distance = 10.0f;
    float vis_distance = 100.0f;
};
