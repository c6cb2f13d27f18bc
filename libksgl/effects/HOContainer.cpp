/*
 * Keeps the tally of objects left to find. Objects add themselves through registerTarget() and
 * report clicks through foundObject(), and both end in a call that lets the scene refresh its
 * list.
 */
#include "effects/HOContainer.h"

#include "core/KSLog.h"
#include "effects/HOObject.h"
#include "scene/Scene.h"

void HOContainer::init() {
    DisplayObject::init();
    targets_.clear();
    parts_.clear();
}

void HOContainer::registerTarget(HOObject& object) {
    const std::string type = object.type();
    targets_[type] += 1;
    if (object.partNum() >= 0) {
        KSLog("registerging part for %@", type);
        parts_[type][object.partNum()] = false;
    }
    updateSceneTargetList();
}

void HOContainer::foundObject(HOObject& object) {
    if (object.found()) {
        return; // an object counts once
    }
    object.setFound();
    // Holds a reference so that the object outlives the scene's operation and its own removal
    // below.
    Ref<HOObject> keep = object.self<HOObject>();
    const std::string type = object.type();
    auto count = targets_.find(type);
    // The count is unsigned, so taking 1 from 0 would wrap to a huge number.
    if (count != targets_.end() && count->second > 0) {
        count->second -= 1;
    }
    if (object.partNum() >= 0) {
        parts_[type][object.partNum()] = true;
    }
    if (Scene* s = scene()) {
        HandlerArg arg;
        arg.object = keep;
        s->callOperation("foundObject:", arg);
    }
    updateSceneTargetList();
    KSLog("item %@ clicked", object.name());
    // A found object leaves the picture, wherever it sits below the container.
    if (DisplayObject* holder = object.parent()) {
        holder->removeChild(&object);
    }
}

void HOContainer::updateSceneTargetList() {
    if (Scene* s = scene()) {
        s->callOperation("updateTargetList");
    }
}
