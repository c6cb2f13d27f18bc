#pragma once
// A container that shows one of its children, chosen with the game's random generator each time it is
// reset (element "random"). Only the chosen child is advanced and drawn, placed by the container's
// position; the container's own time, colour, animation and other children do not run. Before the first
// reset, or without children, it shows nothing.

#include "scene/DisplayObject.h"

class Random : public DisplayObject {
public:
    void init() override;
    // Chooses the child to show (one draw of the generator when there are children), then resets all.
    void reset() override;
    void frame(float dt) override;

    // The child shown; nullptr before the first reset, without children, or once it has left.
    DisplayObject* selectedChild() const;

private:
    WeakRef<DisplayObject> selected_child;
};
