/*
 * Runs a single randomly picked child. reset() stores the pick as a weak reference, and frame()
 * fetches it through selectedChild(), which also checks the parent, so a child that was destroyed
 * or moved elsewhere is not run.
 */
#include "effects/Random.h"

#include "core/KSRandom.h"
#include "render/Render.h"

void Random::init() {
    DisplayObject::init();
    selected_child.reset();
}

DisplayObject* Random::selectedChild() const {
    Ref<DisplayObject> child = selected_child.lock();
    return child && child->parent() == this ? child.get() : nullptr;
}

void Random::reset() {
    const auto& list = children();
    if (list.empty()) {
        selected_child.reset();
    } else {
        // The remainder is the index: a draw of 10 with 4 children picks child 2.
        selected_child = list[static_cast<std::size_t>(KSRand()) % list.size()];
    }
    DisplayObject::reset();
}

void Random::frame(float dt) {
    DisplayObject* child = selectedChild();
    if (child == nullptr) {
        return;
    }
    Ref<DisplayObject> keep = child->self<DisplayObject>(); // it may remove itself
    Render* r = render().get();
    if (r != nullptr) {
        r->push();
        r->translate(rect().origin);
    }
    child->frame(dt);
    if (r != nullptr) {
        r->pop();
    }
}
