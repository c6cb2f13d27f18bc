#pragma once
// A container that restarts its whole subtree every `period` seconds (element "loop"), so that an
// animation or a burst effect inside it repeats from its beginning. The subtree is also restarted on the
// loop's first frame. With period 0 the subtree is restarted on every frame and so stays at its start.
// Children that have removed themselves (a finished effect with autoremove) are gone and do not return:
// inside a loop, give such effects autoremove="false".

#include "scene/DisplayObject.h"

class Loop : public DisplayObject {
public:
    void init() override;
    // "period", then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    void frame(float dt) override;

    float period() const { return period_; }
    void setPeriod(float seconds) { period_ = seconds; }

private:
    float period_ = 0.0f;
    bool first_frame = true;
};
