/*
 * Collects tile flags for one rectangle and later draws the matching pictures over each other
 * there. The flags are filled through setFrame before drawing, and higher indexes cover lower
 * ones.
 */
#include "game/FrameSet.h"

#include "app/Director.h"
#include "render/Render.h"

Ref<FrameSet> FrameSet::initWithRect(const KSRect& rect, const Images& images) {
    auto set = KSMake<FrameSet>();
    set->rect_ = rect;
    set->imdatas = images;
    return set;
}

// Flags can be switched on but not off, so a new layout needs a new set.
void FrameSet::setFrame(int index) {
    if (index >= 0 && index < kTileCount) {
        frames[static_cast<std::size_t>(index)] = true;
    }
}

bool FrameSet::frame(int index) const {
    return index >= 0 && index < kTileCount && frames[static_cast<std::size_t>(index)];
}

void FrameSet::draw() const {
    // The renderer is fetched at each draw and not stored.
    Render* r = Director::render().get();
    if (r == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A tile whose picture is missing is skipped rather than drawn as a plain quad.
        if (frames[i] && imdatas[i] != nullptr) {
            r->setImageData(imdatas[i]);
            r->drawRect(rect_);
        }
    }
}
