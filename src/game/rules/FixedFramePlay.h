#pragma once
// The rules played on a clock of fixed frames, without a screen: the same moves, growth, rockets and
// timing as the board on screen shows them at that frame time, so that both reach the same states
// after every move (the same play time included).
//
// The board on screen takes its timing from its pictures: a ball travels one cell per
// `kTravelStepSeconds`, each step ending in the first frame whose accumulated time reaches it, and it
// lands in the frame its last step ends; a new ball grows until its "grow" animation has played, which
// takes a number of frames that depends on the ball's sprite file. Here those are counted, not drawn:
// the journey takes `travelFrames` frames a cell, the growth of a type the frames its `GrowFrames`
// function gives (whoever knows the sprite files answers it, once a type). Within a frame the order is
// the screen's: rockets, the clock, balls that finish growing (in the cells' order), the ball that
// lands, then the end of the frame (`BoardRules::endFrame`).
//
// Reports of the rules are passed on to a listener when one is given.

#include <cstdint>
#include <functional>
#include <vector>

#include "rules/BoardRules.h"
#include "rules/RulesListener.h"

class FixedFramePlay : private RulesListener {
public:
    // Frames a ball of the type needs to grow (at least 1).
    using GrowFrames = std::function<std::uint32_t(char16_t type)>;
    // Seconds a travelling ball takes from one cell to the next.
    static constexpr float kTravelStepSeconds = 0.03f;
    // Longest stretch of game time that settling a move may take before it counts as settled anyway.
    static constexpr float kMaxSettleSeconds = 600.0f;

    FixedFramePlay(BoardRules& rules, float frame_seconds, GrowFrames grow_frames);
    FixedFramePlay(const FixedFramePlay&) = delete;
    FixedFramePlay& operator=(const FixedFramePlay&) = delete;
    ~FixedFramePlay() override;

    // Where the rules' reports go besides this clock; none by default. Not owned.
    void setListener(RulesListener* listener) { forward = listener; }

    // (Re)starts the level with that money and runs it until it is settled.
    void start(std::uint32_t money);
    // The move the player makes by clicking the ball at (x1, y1) and then the cell (x2, y2), then frames
    // until the board has settled. False, with nothing changed, when a person could not make it: no
    // grown ball to pick up (or one under a lock), a target that holds a grown or growing ball, no path,
    // or a level that has ended.
    bool play(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // One frame.
    void frame();
    // Frames until the board is idle, at most kMaxSettleSeconds of them.
    void settle();

    BoardRules& rules() const { return rules_; }
    float frameSeconds() const { return dt; }
    // Frames run since the start.
    std::uint64_t frames() const { return frame_count; }
    // Frames a travelling ball spends on each cell of its path.
    std::uint32_t travelFrames() const { return travel_frames; }
    // Frames a ball of the type needs to grow.
    std::uint32_t growFrames(char16_t type);

private:
    void growthStarted(std::int32_t x, std::int32_t y) override;
    void cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) override;
    void cellLocked(std::int32_t x, std::int32_t y) override;
    void ballPlaced(std::int32_t x, std::int32_t y, char16_t type) override;
    void ballLanded(std::int32_t x, std::int32_t y, char16_t type) override;
    void moveEnded() override;
    void cellUnlocked(std::int32_t x, std::int32_t y) override;
    void ballRemoved(const BallRemoval& removal) override;
    void linesChecked(std::uint32_t removed, std::uint32_t cascade) override;
    void explosionEnded(ExplosionEffect effect) override;
    void platesFew() override;
    void tutorialDue(const std::string& name) override;
    void levelWon(const WinBonus& bonus) override;
    void levelLost() override;
    void updateNextEvent();

    // A ball growing: its cell and the frame in which it has grown.
    struct Growth {
        std::int32_t cell;
        std::uint64_t done;
    };

    BoardRules& rules_;
    float dt;
    GrowFrames grow_frames_;
    std::uint32_t travel_frames = 1;
    std::vector<std::uint32_t> grow_frames_by_type; // 0: not asked yet
    RulesListener* forward = nullptr;               // not owned
    std::uint64_t frame_count = 0;
    std::vector<Growth> growths; // in the cells' scan order
    std::uint64_t landing = 0;   // frame in which the ball sent lands, 0 when none travels
    std::uint64_t next_event = 0;
    std::vector<std::int32_t> steps;
};
