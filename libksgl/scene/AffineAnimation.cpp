/*
 * Loads keyframes from XML and, for a given time, finds the pair of neighbouring keys around it
 * and applies their blended pose to the renderer. Animations loaded by path are kept in a cache
 * belonging to the current SceneState, and callers asking for the same path share one object. Keys
 * must be added in order of time, because apply() searches them in list order and nothing sorts
 * them.
 */
#include "scene/AffineAnimation.h"

#include <cmath>
#include <map>

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Render.h"
#include "scene/SceneState.h"

namespace {
std::map<std::string, Ref<AffineAnimation>>& cache() {
    return SceneState::current().affine_animations;
}

float number(const std::string& text) {
    return PlistValue(text).floatValue();
}
} // namespace

Ref<AffineAnimationKey> AffineAnimationKey::initFromAttributes(const XMLAttributes& a) {
    auto key = KSMake<AffineAnimationKey>();
    if (const std::string* v = a.find("t")) {
        key->t_ = number(*v);
    }
    if (const std::string* v = a.find("move_x")) {
        key->move_.x = number(*v);
    }
    if (const std::string* v = a.find("move_y")) {
        key->move_.y = number(*v);
    }
    // Read before the single axes so that these can override it: scale="2" with scale_y="3" gives
    // (2, 3). An absent attribute keeps the default of the field.
    if (const std::string* v = a.find("scale")) {
        key->scale_ = {number(*v), number(*v)};
    }
    if (const std::string* v = a.find("scale_x")) {
        key->scale_.x = number(*v);
    }
    if (const std::string* v = a.find("scale_y")) {
        key->scale_.y = number(*v);
    }
    if (const std::string* v = a.find("angle")) {
        key->angle_ = number(*v);
    }
    if (const std::string* v = a.find("color")) {
        key->color_ = KSMakeColorFromCString(*v);
    }
    return key;
}

Ref<AffineAnimation> AffineAnimation::affineAnimationFromFile(const std::string& path) {
    auto& animations = cache();
    auto it = animations.find(path);
    if (it != animations.end()) {
        return it->second;
    }
    Ref<AffineAnimation> animation = initFromFile(path);
    // Stored even when the file gave no keys, so the file is not tried again until clearCache().
    animations[path] = animation;
    return animation;
}

Ref<AffineAnimation> AffineAnimation::initFromFile(const std::string& path) {
    auto animation = KSMake<AffineAnimation>();
    animation->loadFromXMLElement(*XMLElement::initWithFile(path));
    return animation;
}

void AffineAnimation::clearCache() {
    cache().clear();
}

void AffineAnimation::loadFromXMLElement(const XMLElement& element) {
    if (const std::string* loop = element.attributes().find("loop")) {
        loop_ = PlistValue(*loop).boolValue();
    }
    if (const std::string* rate = element.attributes().find("rate")) {
        setRate(number(*rate));
    }
    for (const auto& child : element.children()) {
        if (child->name() == "key") {
            addKey(AffineAnimationKey::initFromAttributes(child->attributes()));
        }
    }
}

void AffineAnimation::addKey(Ref<AffineAnimationKey> key) {
    // The length is the latest key time, not the sum of the spans.
    if (key->t() > length) {
        length = key->t();
    }
    keys_.push_back(std::move(key));
}

void AffineAnimation::apply(Render& render, float time) const {
    if (keys_.size() < 2) {
        return;
    }
    if (rate_ > 0.0f) {
        // Rounds down to the last pose step: with a rate of 10, time 0.37 becomes 3 / 10 = 0.3.
        time = std::floor(time * rate_) / rate_;
    }
    float local = time;
    if (time >= length) {
        if (loop_) {
            // Keeps the remainder after whole runs: length 2 and time 5 give 5 - 2 * 2 = 1. The
            // test on length avoids a division by zero when all keys are at time 0.
            local = length > 0.0f ? time - length * std::trunc(time / length) : 0.0f;
        } else {
            local = length;
        }
    }
    for (std::size_t i = 0; i + 1 < keys_.size(); ++i) {
        const AffineAnimationKey& a = *keys_[i];
        const AffineAnimationKey& b = *keys_[i + 1];
        // Both ends count, so a time exactly on a middle key matches the earlier span with f = 1.
        // A time before the first key matches no span, and the renderer is left unchanged.
        if (!(a.t() <= local && local <= b.t())) {
            continue;
        }
        // Keys of equal time: take the later pose.
        const float span = b.t() - a.t();
        // Keys at 1 and 3 with local 1.5 give f = 0.25, so a move from 0 to 40 stands at 10.
        const float f = span > 0.0f ? (local - a.t()) / span : 1.0f;
        auto mix = [f](float x, float y) { return x + f * (y - x); };
        render.translate({mix(a.move().x, b.move().x), mix(a.move().y, b.move().y)});
        // Rotation and scale are enclosed between the pivot's translation and its inverse, which
        // keeps the pivot point in place while the picture turns and grows around it.
        render.translate(pivot_);
        render.rotate(mix(a.angle(), b.angle()));
        render.scale({mix(a.scale().x, b.scale().x), mix(a.scale().y, b.scale().y)});
        render.translate({-pivot_.x, -pivot_.y});
        render.multColor(KSLerpColor(a.color(), b.color(), f));
        return;
    }
}
