/*
 * Keeps the visible animation in step with the state name. Loading hides the Animation children
 * and enters "default"; from then on setState swaps which one is visible, and frame returns to
 * "default" when the current one finishes. The link between a state and its animation is just an
 * equal name.
 */
#include "scene/Sprite.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "scene/Animation.h"

void Sprite::init() {
    DisplayObject::init();
    current_animation.reset();
}

void Sprite::initWithRect(const KSRect& rect, const std::string& filename) {
    DisplayObject::initWithRect(rect);
    current_animation.reset();
    loadFromFile(filename);
}

void Sprite::setAttributes(const XMLAttributes& a) {
    KSRect r = rect();
    if (const std::string* v = a.find("w")) {
        r.size.width = PlistValue(*v).floatValue();
    }
    if (const std::string* v = a.find("h")) {
        r.size.height = PlistValue(*v).floatValue();
    }
    // Both dimensions go through a single setRect call, and one that is absent keeps its current
    // value.
    setRect(r);
    DisplayObject::setAttributes(a);
}

void Sprite::loadFromXMLElement(const XMLElement& element) {
    DisplayObject::loadFromXMLElement(element);
    for (const auto& child : children()) {
        if (dynamic_cast<Animation*>(child.get()) != nullptr) {
            child->setVisible(false);
            child->setSize(rect().size);
            child->setEnabled(false);
        }
    }
    setState("default");
}

void Sprite::setState(const std::string& name) {
    if (auto* shown = dynamic_cast<Animation*>(currentAnimation())) {
        shown->setVisible(false);
    }
    DisplayObject::setState(name);
    DisplayObject* next = getChildByName(name);
    // A state without a child of its name leaves the reference empty, so no animation is shown.
    // The reference is weak, so it does not keep a removed child alive.
    current_animation =
        next ? std::static_pointer_cast<DisplayObject>(next->weak_from_this().lock()) : Ref<DisplayObject>();
    if (auto* animation = dynamic_cast<Animation*>(next)) {
        animation->setVisible(true);
    }
}

void Sprite::frame(float dt) {
    DisplayObject::frame(dt);
    auto* animation = dynamic_cast<Animation*>(currentAnimation());
    if (animation != nullptr && animation->finished()) {
        // The animation is reset before it is left, and the hook runs while it is still the
        // current one.
        animation->reset();
        beforeStateSwitchToDefault();
        setState("default");
    }
}
