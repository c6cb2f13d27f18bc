#pragma once
// A display object that plays its sample once, when its parent first advances it, and then removes
// itself (unless its XML enables it, in which case it stays and plays again after a reset).

#include <string>

#include "scene/DisplayObject.h"

class Sound : public DisplayObject {
public:
    void init() override;
    // "filename", then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    void frame(float dt) override;
    void reset() override;

    const std::string& sampleName() const { return sample_name; }
    bool played() const { return played_; }

private:
    std::string sample_name;
    bool played_ = false;
};
