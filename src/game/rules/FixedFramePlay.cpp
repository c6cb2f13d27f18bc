/*
 * Plays the rules in numbered frames instead of drawn ones. A move or a reported growth is turned
 * into the number of the frame in which it ends, and settle() runs frames until the rules are
 * idle. The object is itself the rules' listener: growthStarted() feeds the schedule, and every
 * report then goes on to `forward`. `next_event` caches the earliest scheduled frame, so it has to
 * follow each change to `growths` and `landing`.
 */
#include "rules/FixedFramePlay.h"

#include <algorithm>

namespace {
// Frames until time accumulated frame by frame, as an animation or action adds it up in 32-bit floats,
// reaches `seconds`: a thing that lasts `seconds` from its start ends in that frame.
std::uint32_t framesToReach(float seconds, float dt) {
    // Written as a negation so that NaN is caught along with zero and negative steps.
    if (!(dt > 0.0f)) {
        return 1;
    }
    float t = 0.0f;
    std::uint32_t n = 0;
    // Adds step by step because a division could round to another frame. With 0.02 s frames, 0.03
    // s takes 2: 0.02 falls short, 0.04 reaches it. The cap ends the loop when the sum can no
    // longer grow.
    do {
        t += dt;
        ++n;
    } while (!(t >= seconds) && n < 100000000u);
    return n;
}
} // namespace

FixedFramePlay::FixedFramePlay(BoardRules& rules, float frame_seconds, GrowFrames grow_frames)
    : rules_(rules), dt(frame_seconds), grow_frames_(std::move(grow_frames)),
      travel_frames(framesToReach(kTravelStepSeconds, frame_seconds)) {
    rules_.setListener(this);
}

FixedFramePlay::~FixedFramePlay() {
    // Another listener may have been set meanwhile; that one stays.
    if (rules_.listener() == this) {
        rules_.setListener(nullptr);
    }
}

std::uint32_t FixedFramePlay::growFrames(char16_t type) {
    if (type >= grow_frames_by_type.size()) {
        grow_frames_by_type.resize(static_cast<std::size_t>(type) + 1, 0);
    }
    std::uint32_t& n = grow_frames_by_type[type];
    if (n == 0) {
        // At least 1, since 0 in the table means not asked yet.
        n = std::max<std::uint32_t>(1, grow_frames_ ? grow_frames_(type) : 1);
    }
    return n;
}

// The old schedule goes before the reset, so that growths reported during it are kept.
// `frame_count` runs on.
void FixedFramePlay::start(std::uint32_t money) {
    growths.clear();
    landing = 0;
    next_event = 0;
    rules_.reset(money);
    settle();
}

bool FixedFramePlay::play(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // A level that has ended takes no input.
    if (rules_.levelEnd() != BoardRules::LevelEnd::None || !rules_.canSelect(x1, y1) ||
        !rules_.send(x1, y1, x2, y2, steps)) {
        return false;
    }
    // The journey starts with the next frame.
    landing = frame_count + static_cast<std::uint64_t>(travel_frames) * steps.size();
    // A path of 3 cells at 2 frames each, sent in frame 100, lands in frame 106.
    updateNextEvent();
    settle();
    return true;
}

void FixedFramePlay::frame() {
    ++frame_count;
    rules_.advanceRockets(dt);
    rules_.advanceClock(dt);
    if (next_event != 0 && frame_count >= next_event) {
        // The cells come first in the walk over the board, the travelling ball after them.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < growths.size(); ++k) {
            if (growths[k].done <= frame_count) {
                rules_.finishGrowing(growths[k].cell);
            } else {
                growths[kept++] = growths[k];
            }
        }
        // Must precede land(), which can report new growths that a later resize would cut off.
        growths.resize(kept);
        if (landing != 0 && landing <= frame_count) {
            landing = 0;
            rules_.land();
        }
        // growthStarted() only ever lowers `next_event`; moving it past finished events takes a
        // full recount.
        updateNextEvent();
    }
    rules_.endFrame();
}

void FixedFramePlay::settle() {
    const auto max_frames = static_cast<std::uint64_t>(kMaxSettleSeconds / dt);
    for (std::uint64_t i = 0; i < max_frames && !rules_.idle(); ++i) {
        // The frames before the next growth or landing only pass time, while balls travel and grow.
        if (next_event > frame_count + 1 && !rules_.settled() && rules_.rockets().empty() &&
            !rules_.delayedRemoveLinesPending()) {
            // In frame 100 with the next event at 106, 5 frames are skipped and frame() runs as
            // 106. The second limit leaves room for that frame() within the maximum.
            const std::uint64_t quiet = std::min(next_event - frame_count - 1, max_frames - 1 - i);
            rules_.advanceQuietFrames(quiet, dt);
            frame_count += quiet;
            i += quiet;
        }
        frame();
    }
}

void FixedFramePlay::updateNextEvent() {
    // 0 means nothing is scheduled, so it must not win as the smallest number.
    next_event = landing;
    for (const Growth& growth : growths) {
        if (next_event == 0 || growth.done < next_event) {
            next_event = growth.done;
        }
    }
}

void FixedFramePlay::growthStarted(std::int32_t x, std::int32_t y) {
    const std::int32_t cell = rules_.index(x, y);
    // The cells' scan order: column by column.
    const auto before = [this](std::int32_t a, std::int32_t b) {
        const std::int32_t ax = rules_.xOf(a);
        const std::int32_t bx = rules_.xOf(b);
        return ax != bx ? ax < bx : rules_.yOf(a) < rules_.yOf(b);
    };
    // Finds the cell's own entry or the place that keeps the list sorted, the order in which
    // frame() finishes growths.
    auto at =
        std::find_if(growths.begin(), growths.end(), [&](const Growth& g) { return !before(g.cell, cell); });
    if (at == growths.end() || at->cell != cell) {
        // A ball that grows already grows on.
        const std::uint64_t done = frame_count + growFrames(rules_.cell(cell).next);
        growths.insert(at, Growth{cell, done});
        if (next_event == 0 || done < next_event) {
            next_event = done;
        }
    }
    if (forward != nullptr) {
        forward->growthStarted(x, y);
    }
}

// This report and those below leave the schedule alone.
void FixedFramePlay::cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) {
    if (forward != nullptr) {
        forward->cellMade(x, y, plates);
    }
}

void FixedFramePlay::cellLocked(std::int32_t x, std::int32_t y) {
    if (forward != nullptr) {
        forward->cellLocked(x, y);
    }
}

void FixedFramePlay::ballPlaced(std::int32_t x, std::int32_t y, char16_t type) {
    if (forward != nullptr) {
        forward->ballPlaced(x, y, type);
    }
}

void FixedFramePlay::ballLanded(std::int32_t x, std::int32_t y, char16_t type) {
    if (forward != nullptr) {
        forward->ballLanded(x, y, type);
    }
}

void FixedFramePlay::moveEnded() {
    if (forward != nullptr) {
        forward->moveEnded();
    }
}

void FixedFramePlay::cellUnlocked(std::int32_t x, std::int32_t y) {
    if (forward != nullptr) {
        forward->cellUnlocked(x, y);
    }
}

// Can arrive in the middle of a line removal, so `forward` must not change the board.
void FixedFramePlay::ballRemoved(const BallRemoval& removal) {
    if (forward != nullptr) {
        forward->ballRemoved(removal);
    }
}

void FixedFramePlay::linesChecked(std::uint32_t removed, std::uint32_t cascade) {
    if (forward != nullptr) {
        forward->linesChecked(removed, cascade);
    }
}

void FixedFramePlay::explosionEnded(ExplosionEffect effect) {
    if (forward != nullptr) {
        forward->explosionEnded(effect);
    }
}

void FixedFramePlay::platesFew() {
    if (forward != nullptr) {
        forward->platesFew();
    }
}

void FixedFramePlay::tutorialDue(const std::string& name) {
    if (forward != nullptr) {
        forward->tutorialDue(name);
    }
}

// The rules have already added the bonus money to their total.
void FixedFramePlay::levelWon(const WinBonus& bonus) {
    if (forward != nullptr) {
        forward->levelWon(bonus);
    }
}

void FixedFramePlay::levelLost() {
    if (forward != nullptr) {
        forward->levelLost();
    }
}
