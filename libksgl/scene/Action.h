#pragma once
// Small time-driven tasks queued on one display object and run one after another by its frame step.

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class DisplayObject;

class Action : public KSObject {
public:
    // The object that runs the action (set when it is queued). The object owns its actions, so it
    // outlives them while they run.
    virtual void setTarget(DisplayObject* target) { target_ = target; }
    DisplayObject* target() const { return target_; }
    // Called once when the action becomes the running one.
    virtual void start() {}
    virtual void frame(float /*dt*/) {}
    // A base action is done at once.
    virtual bool done() const { return true; }

private:
    DisplayObject* target_ = nullptr;
};

// Moves the target's position to a point in a given time, linearly.
class MoveToAction : public Action {
public:
    static Ref<MoveToAction> initWithDestination(KSPoint dest, float seconds);
    void start() override;
    void frame(float dt) override;
    bool done() const override { return t >= total; }

private:
    KSPoint dest;
    float t = 0.0f;
    float total = 0.0f;
    KSPoint start_point;
};
