#pragma once
// Keyframed transforms read from ".anim.xml" files: translation, rotation and scale about a pivot,
// and a colour factor, applied to the renderer before an object's children are drawn. Animations are
// shared through the running game's cache by file path (SceneState).

#include <string>
#include <vector>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Render;
class XMLAttributes;
class XMLElement;

class AffineAnimationKey : public KSObject {
public:
    // "t", "move_x", "move_y", "scale" (both axes), then "scale_x", "scale_y", "angle" (degrees), "color".
    static Ref<AffineAnimationKey> initFromAttributes(const XMLAttributes& attributes);

    float t() const { return t_; }
    KSPoint move() const { return move_; }
    KSPoint scale() const { return scale_; }
    float angle() const { return angle_; }
    Color color() const { return color_; }

private:
    float t_ = 0.0f;
    KSPoint move_;
    KSPoint scale_{1.0f, 1.0f};
    float angle_ = 0.0f;
    Color color_{0xFFFFFFFFu};
};

class AffineAnimation : public KSObject {
public:
    // The cached animation of that exact path, loaded on first use (a missing file gives no keys).
    static Ref<AffineAnimation> affineAnimationFromFile(const std::string& path);
    static Ref<AffineAnimation> initFromFile(const std::string& path);
    static Ref<AffineAnimation> make() { return KSMake<AffineAnimation>(); }
    // Empties the cache.
    static void clearCache();

    void loadFromXMLElement(const XMLElement& element);
    void addKey(Ref<AffineAnimationKey> key);
    void setLoop(bool loop) { loop_ = loop; }
    // Poses a second (the file's "rate"): the pose changes only at whole multiples of 1/rate of the
    // animation's time, so an object that moves on by itself is drawn anew at most that often. 0: every
    // frame.
    void setRate(float rate) { rate_ = rate > 0.0f ? rate : 0.0f; }
    float rate() const { return rate_; }
    bool loop() const { return loop_; }
    void setPivot(KSPoint pivot) { pivot_ = pivot; }
    KSPoint pivot() const { return pivot_; }
    float len() const { return length; }
    const std::vector<Ref<AffineAnimationKey>>& keys() const { return keys_; }

    // Applies the pose at `time` to the renderer's transform and colour.
    void apply(Render& render, float time) const;

private:
    std::vector<Ref<AffineAnimationKey>> keys_;
    bool loop_ = false;
    float rate_ = 0.0f;
    float length = 0.0f;
    KSPoint pivot_;
};
