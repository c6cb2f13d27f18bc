#pragma once
// The container of a hidden-object picture (element "hocontainer"). Its HOObject pictures register
// with it on their first frame; a click on one counts it as found and removes it. The container keeps,
// per type, how many objects are still to be found and which numbered parts have been found, and tells
// its scene after every change through the scene's operations "updateTargetList" (no argument) and
// "foundObject:" (the object found), when the scene offers them.

#include <map>
#include <string>

#include "scene/DisplayObject.h"

class HOObject;

class HOContainer : public DisplayObject {
public:
    using Targets = std::map<std::string, unsigned>;
    using Parts = std::map<std::string, std::map<int, bool>>;

    void init() override;

    // Type name → number of registered objects of that type not yet found.
    const Targets& targets() const { return targets_; }
    // Type name → part number → found.
    const Parts& parts() const { return parts_; }

    // Counts one more object of its type (and its part, unfound).
    void registerTarget(HOObject& object);
    // Counts the object as found (once), tells the scene and removes the object from its parent.
    void foundObject(HOObject& object);
    void updateSceneTargetList();

private:
    Targets targets_;
    Parts parts_;
};
