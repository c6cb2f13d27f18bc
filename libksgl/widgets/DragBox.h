#pragma once
// A container whose content the player drags with the mouse within set limits, thrown on release and
// slowed to a stop by a brake; the program can also slide it at a constant velocity or scroll it
// smoothly to bring a point to the box's centre. The scene file makes it from the element "dragbox".
//
// The box takes all mouse input over its rectangle for itself: its children move with the content but
// receive no pointer events, and the box runs no handlers of its own. The content is drawn translated
// by `displacement`, which always stays within [min_displacement, max_displacement] per axis, whatever
// moved it. The box does not clip: a content wider than the box is seen wherever the screen shows it.
//
// Units: points in the parent's coordinates, like the box's rectangle; speeds in pixels per second;
// times in seconds of the box's own clock, which runs with the frame time it is given (so a drag is
// timed by the frames the game shows, never by the wall clock).
//
// What makes a drag feel natural:
// - the content follows the pointer one to one; at a limit it stops, and it follows again the moment
//   the pointer turns back (the press point is moved along, so there is no dead stretch to win back);
// - a release throws the content with the speed of the pointer's last moments (the last
//   `THROW_WINDOW` seconds), so a pointer that stood still before the release throws nothing; a
//   quick flick that lasts no longer than that window throws with half its average speed;
// - the throw brakes by `brake` pixels per second² and ends at a limit;
// - pressing stops any running scroll or slide, so nothing moves the content under the pointer;
// - `scrollTo` lands exactly on its target.

#include <array>
#include <cstddef>

#include "scene/DisplayObject.h"

class DragBox : public DisplayObject {
public:
    // A throw takes the pointer's motion of this last stretch of the drag.
    static constexpr float THROW_WINDOW = 0.15f;

    // The initial values: no drag, no throw, brake 300, limits and displacement (0, 0), scroll speed
    // 500; state switches stop at the box.
    void init() override;
    // The common attributes, then "drag_vertically", "drag_horizontally" (booleans) and
    // "min_displacement_x", "min_displacement_y", "max_displacement_x", "max_displacement_y",
    // "autoscroll_speed" (numbers), each only when present.
    void setAttributes(const XMLAttributes& attributes) override;

    // Any mouse button starts a drag at `point`; it also stops a running scroll or slide.
    void buttonDown(int code, KSPoint point) override;
    // During a drag: the content follows the pointer along the dragged axes.
    void mouseMove(KSPoint point) override;
    // Ends a drag and throws the content (see above).
    void buttonUp(int code, KSPoint point) override;
    void mouseEnter() override;
    // A pointer that leaves the box during a drag ends it without a throw.
    void mouseLeave() override;

    // Throws the content along `delta` with half the speed of covering it in `time` seconds (no throw
    // for 0.001 s or less).
    void dragBy(KSPoint delta, float time);
    // Scrolls at `autoscroll_speed` so that `point` (in the content's coordinates) comes to the box's
    // centre, as far as the limits allow; a move of less than 20 pixels is not made.
    void scrollTo(KSPoint point);
    // A constant slide at `velocity` until `stopSlide`, held at the limits.
    void startSlide(KSPoint velocity);
    void stopSlide();

    // Moves the content (slide, else scroll, else throw), then draws the box and its children shifted
    // by the displacement.
    void frame(float dt) override;

    // ---- state, for the game and tests ----
    KSPoint displacement() const { return displacement_; }
    // Places the content at once (clamped); stops any throw and scroll.
    void setDisplacement(KSPoint displacement);
    KSPoint minDisplacement() const { return min_displacement; }
    KSPoint maxDisplacement() const { return max_displacement; }
    void setLimits(KSPoint min, KSPoint max);
    void setDragAxes(bool horizontally, bool vertically);
    bool dragging() const { return button_down; }
    bool sliding() const { return sliding_; }
    bool scrolling() const { return autoscroll_t > 0.0f; }
    // Speed of the running throw (0 when none) and its direction (a unit vector).
    float speed() const { return speed_; }
    KSPoint direction() const { return v; }
    float brake() const { return brake_; }
    float autoscrollSpeed() const { return autoscroll_speed; }

private:
    struct Sample {
        float time;
        KSPoint point;
    };
    void clamp();
    void addSample(KSPoint point);
    void endDrag();

    bool button_down = false;
    KSPoint down_point;
    float start_drag_t = 0.0f;
    KSPoint v;
    float speed_ = 0.0f;
    float brake_ = 300.0f;
    bool drag_horizontally = false;
    bool drag_vertically = false;
    KSPoint min_displacement;
    KSPoint max_displacement;
    KSPoint displacement_;
    float autoscroll_speed = 500.0f;
    float autoscroll_t = 0.0f;
    KSPoint autoscroll_v;
    KSPoint autoscroll_target;
    bool sliding_ = false;
    KSPoint slide_v;

    float clock = 0.0f; // seconds of frame time since the box was made
    // The pointer's recent positions during a drag, oldest first (a ring of the last ones).
    std::array<Sample, 32> samples{};
    std::size_t sample_count = 0;
    std::size_t sample_head = 0; // index of the oldest sample
};
