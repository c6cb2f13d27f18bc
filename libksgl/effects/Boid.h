#pragma once
// One bird of a Boids flock: a sprite that moves by its velocity and turns its picture to face where it
// flies. The picture is drawn facing left (heading 0); it is turned about the boid's position, the top
// left of its rectangle.

#include "scene/Sprite.h"

class Boid : public Sprite {
public:
    void init() override;

    // Velocity, pixels per second.
    KSPoint v() const { return v_; }
    void setV(KSPoint v) { v_ = v; }
    // Whether `other` lies in front of this boid (the angle between heading and direction to it is
    // under 90°) and no farther than `distance`. A boid without velocity, or one on the same spot,
    // sees nothing.
    bool see(const Boid& other, float distance) const;
    // The heading in radians, clockwise from facing left, as last drawn.
    float heading() const { return heading_; }

    // Moves by v × dt, then draws the sprite turned to its heading.
    void frame(float dt) override;

private:
    KSPoint v_;
    float heading_ = 0.0f;
};
