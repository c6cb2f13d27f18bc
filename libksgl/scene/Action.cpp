#include "scene/Action.h"

#include "scene/DisplayObject.h"

Ref<MoveToAction> MoveToAction::initWithDestination(KSPoint dest, float seconds) {
    auto action = KSMake<MoveToAction>();
    action->dest = dest;
    action->total = seconds;
    return action;
}

void MoveToAction::start() {
    if (target() != nullptr) {
        start_point = target()->position();
    }
}

void MoveToAction::frame(float dt) {
    t += dt;
    const float f = t < total ? t / total : 1.0f;
    if (target() != nullptr) {
        target()->moveTo({start_point.x + f * (dest.x - start_point.x), start_point.y + f * (dest.y - start_point.y)});
    }
}
