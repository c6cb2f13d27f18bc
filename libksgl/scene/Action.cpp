#include "scene/Action.h"

#include "scene/DisplayObject.h"

Ref<MoveToAction> MoveToAction::initWithDestination(KSPoint dest, float seconds) {
    auto action = KSMake<MoveToAction>();
    action->dest = dest;
    action->total = seconds;
    return action;
}

void MoveToAction::start() {
    if (target() == nullptr) {
        return;
    }
    start_point = target()->position();
    // A move without duration is done as soon as it starts and would never get a frame: arrive now.
    if (total <= 0.0f) {
        target()->moveTo(dest);
    }
}

void MoveToAction::frame(float dt) {
    t += dt;
    const float f = t < total ? t / total : 1.0f;
    if (target() != nullptr) {
        target()->moveTo(
            {start_point.x + f * (dest.x - start_point.x), start_point.y + f * (dest.y - start_point.y)});
    }
}
