// Ball generation: new balls on random empty cells after each move, and their growth.
//
// The order of the random draws is part of the behaviour: the shuffle of the empty cells first, then
// for every ball one draw for its default colour and, when the level has "probs", one for the pick
// from the weighted type list.

#include <algorithm>
#include <cmath>

#include "core/KSRandom.h"
#include "extensions/ArrayShuffling.h"
#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {
// Absurd weights are held at a bound so the list's length stays countable; nothing else changes for them.
constexpr std::uint64_t kMaxEntriesPerType = 1000000000000ull;
} // namespace

std::uint64_t BoardRules::weightEntries(float weight) {
    const double v = static_cast<double>(weight) * 10.0;
    if (!(v > 0.0)) {
        return 0; // zero, negative or not a number
    }
    if (v >= static_cast<double>(kMaxEntriesPerType)) {
        return kMaxEntriesPerType;
    }
    return static_cast<std::uint64_t>(std::ceil(v));
}

void BoardRules::generateNewBalls(bool resultative) {
    if (freeze_ > 0) {
        return;
    }
    const std::int32_t n = resultative ? option_rballs : option_balls;
    if (n >= 1 && n <= 999) {
        generateBalls(static_cast<std::uint32_t>(n));
    }
}

void BoardRules::generateBalls(std::uint32_t count) {
    turn_ += 1;

    empty_cells.clear();
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const Cell& c = cell(index(x, y));
            if (c.exists && c.empty()) {
                empty_cells.push_back(index(x, y));
            }
        }
    }

    // Fewer than one colour would leave no colour to draw: it counts as one.
    const std::int32_t colours = std::max<std::int32_t>(1, option_colors);

    // The weighted type list of this turn, as the running total of entries per type (types delayed
    // beyond the turn or weighted 0 have none).
    std::uint64_t length = 0;
    for (const TypeWeight& weight : type_weights) {
        if (weight.delay <= static_cast<std::int64_t>(turn_)) {
            length += weight.entries;
        }
    }

    ShuffleArray(empty_cells);

    const std::uint32_t balls = std::min(count, MAX_GENERATED_BALLS);
    for (std::uint32_t k = 0; k < balls; ++k) {
        char16_t type = static_cast<char16_t>(u'1' + KSRand() % colours);
        if (has_probs) {
            // The pick is drawn whenever the level has "probs"; a list that ended up empty (every type
            // delayed or weighted 0) keeps the default colour.
            const auto r = static_cast<std::uint64_t>(KSRand());
            if (length > 0) {
                const std::uint64_t pick = r % length;
                std::uint64_t end = 0;
                for (const TypeWeight& weight : type_weights) {
                    if (weight.delay > static_cast<std::int64_t>(turn_) || weight.entries == 0) {
                        continue;
                    }
                    end += weight.entries;
                    if (pick < end) {
                        if (weight.type != 0) {
                            type = weight.type;
                        }
                        break;
                    }
                }
            }
        }
        if (!empty_cells.empty()) {
            const std::int32_t i = empty_cells.back();
            empty_cells.pop_back();
            if (BallKind::makesBall(type)) {
                placeNewBall(i, type);
            }
        }
    }
}

float BoardRules::resultativeGenerationFillRateLimit() const {
    return static_cast<float>(option_rate_limit) / 100.0f;
}

float BoardRules::fillRate() const {
    std::uint32_t total = 0;
    std::uint32_t filled = 0;
    for (const Cell& c : cells_) {
        if (c.exists) {
            total += 1;
            if (c.ball != 0) {
                filled += 1;
            }
        }
    }
    if (filled + 1 == total) {
        return 1.0f; // a single free cell counts as full
    }
    return total == 0 ? 0.0f : static_cast<float>(filled) / static_cast<float>(total);
}

void BoardRules::grow() {
    if (freeze_ > 0) {
        freeze_ -= 1;
        return;
    }
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            growCell(index(x, y));
        }
    }
}

bool BoardRules::growCell(std::int32_t i) {
    Cell& c = at(i);
    if (!c.exists || c.next == 0 || c.ball != 0) {
        return false;
    }
    // A ball that grows already is told again and grows on (its growth does not start over).
    setGrowing(c, true);
    if (listener_ != nullptr) {
        listener_->growthStarted(xOf(i), yOf(i));
    }
    return true;
}

void BoardRules::finishGrowing(std::int32_t i) {
    if (i < 0 || i >= area()) {
        return;
    }
    Cell& c = at(i);
    setGrowing(c, false);
    if (c.next != 0 && c.ball == 0) {
        c.ball = c.next;
        c.ball_under_lock = c.next_under_lock;
        c.next = 0;
        c.next_under_lock = false;
    }
    delayedRemoveLines();
}
