#pragma once
// A display object whose named states each show one of its Animation children: switching the state
// hides the old animation and shows the one of the same name; when a non-looping animation ends the
// sprite falls back to "default". Sprite files (".sprite.xml") describe game pieces.

#include <string>

#include "scene/DisplayObject.h"

class Sprite : public DisplayObject {
public:
    using DisplayObject::initWithRect;
    void init() override;
    void initWithRect(const KSRect& rect, const std::string& filename);

    // "w" and "h" at once, then the common attributes.
    void setAttributes(const XMLAttributes& attributes) override;
    // The generic loading; then every animation child is hidden, sized like the sprite and disabled;
    // then the sprite shows "default".
    void loadFromXMLElement(const XMLElement& element) override;
    using DisplayObject::setState;
    void setState(const std::string& name) override;
    const std::string& state() const { return stateName(); }
    void frame(float dt) override;
    // Called just before an ended animation sends the sprite back to "default".
    virtual void beforeStateSwitchToDefault() {}
    // The sprite's own child of that name.
    DisplayObject* getParentChildWithName(std::string_view name) override { return getChildByName(name); }

    DisplayObject* currentAnimation() const { return current_animation.lock().get(); }

private:
    WeakRef<DisplayObject> current_animation;
};
