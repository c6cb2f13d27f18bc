#pragma once
// A container that carries its children from where it stands to a target point on screen, along a
// straight line or a sideways arc, and then removes itself (element "fly"). Coins flying to a counter.
//
// The start is taken on the first frame: the container's place on screen at that moment. The flight
// lasts `fly_time` seconds, or, when that is 0, the distance divided by `speed`. The arc bulges by
// `disp` × the flight's length at its midpoint, to the right of the direction of flight as seen on
// screen (a flight to the right arcs downwards for a positive `disp`, a negative one arcs the other way). A
// flight whose time cannot be known (no time, no speed) or is not positive ends on its first frame, at the
// target. When the time is up the children are dropped and the container switches off; with autoremove (on by
// default) it leaves the tree at the end of that frame.

#include "scene/DisplayObject.h"

class Fly : public DisplayObject {
public:
    void init() override;
    // The common attributes, then "to_x" and "to_y" (both, else the target stays), "speed",
    // "fly_time" and "disp".
    void setAttributes(const XMLAttributes& attributes) override;
    void frame(float dt) override;

    // Where the children are drawn at flight time t, in scene coordinates (after the first frame).
    KSPoint positionAt(float t) const;

    KSPoint destination() const { return destination_; }
    void setDestination(KSPoint p) { destination_ = p; }
    KSPoint source() const { return source_; }
    float flyTime() const { return fly_time; }
    void setFlyTime(float seconds) { fly_time = seconds; }
    float speed() const { return speed_; }
    void setSpeed(float pixels_per_second) { speed_ = pixels_per_second; }
    float disp() const { return disp_; }
    void setDisp(float fraction) { disp_ = fraction; }

private:
    void start();

    KSPoint source_;
    KSPoint destination_;
    KSPoint delta;
    float dlen = 0.0f;
    KSPoint tng;
    float disp_ = 0.0f;
    float speed_ = 0.0f;
    float fly_time = 0.0f;
    bool arrived = false;
};
