// The clock of the level, the end of a frame (the line check that growth asked for, a full board, a
// move that leaves nothing able to move) and the end of a level: the win when the last plate goes, the
// loss when the board fills up, and the time bonus.

#include <cmath>

#include "rules/BoardRules.h"

namespace {
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
}

void BoardRules::advanceClock(float dt) {
    if (pause_) {
        return;
    }
    play_time += dt;
    time_from_last_turn += dt;
}

void BoardRules::advanceQuietFrames(std::uint64_t frames, float dt) {
    for (std::uint64_t k = 0; k < frames; ++k) {
        rockets_counter += dt;
        if (!pause_) {
            play_time += dt;
            time_from_last_turn += dt;
        }
    }
}

void BoardRules::endFrame() {
    if (delayed_remove_lines) {
        // The flag stays set during the check, so a check caused by growth leaves the cascade alone.
        removeLines();
        delayed_remove_lines = false;
        if (fillRate() >= 1.0f) {
            lose();
        }
    }

    // Once a move has settled (the ball landed, its lines, explosions, rockets and growth are over),
    // the player must be able to move again.
    if (move_settling && !pause_ && level_end == LevelEnd::None && settled()) {
        if (movePossible()) {
            move_settling = false;
        } else {
            endStalledMove();
        }
    }
}

bool BoardRules::movePossible() const {
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const Cell& c = cell(index(x, y));
            if (!c.exists || c.ball == 0 || c.locked) {
                continue;
            }
            for (const auto& step : kSteps) {
                // A waiting ball does not block a path; a growing one blocks the cell as a target.
                const Cell* next = cellAt(x + step[0], y + step[1]);
                if (next != nullptr && next->ball == 0 && !next->growing) {
                    return true;
                }
            }
        }
    }
    return false;
}

void BoardRules::endStalledMove() {
    log("no move possible: the waiting balls grow");
    // A freeze holds back growth while the player still has moves; with none left it gives way.
    freeze_ = 0;
    bool growing = false;
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            growing = growCell(index(x, y)) || growing;
        }
    }
    generateNewBalls(false);
    bool waiting = false;
    for (const Cell& c : cells_) {
        waiting = waiting || (c.exists && c.next != 0 && c.ball == 0);
    }
    // Balls that grow now settle and are checked again; balls that have just come grow at the next
    // check. With neither, nothing will ever move again.
    if (!growing && !waiting) {
        move_settling = false;
        lose();
    }
}

void BoardRules::lose() {
    // A level ends once: a board that has been won or lost already is not lost (again) by balls that
    // finish growing afterwards.
    if (level_end != LevelEnd::None) {
        return;
    }
    level_end = LevelEnd::Lost;
    log("LOSE!!!");
    pause_ = true;
    if (listener_ != nullptr) {
        listener_->levelLost();
    }
}

void BoardRules::checkWin() {
    if (plates() != 0 || endless_ || pause_) {
        return;
    }
    level_end = LevelEnd::Won;
    log("WIN!");
    pause_ = true;
    WinBonus bonus;
    if (gold_time > play_time) {
        bonus.time = gold_time - play_time;
        bonus.money = static_cast<std::uint32_t>(std::floor(bonus.time / 10.0f));
    }
    current_money += bonus.money;
    if (listener_ != nullptr) {
        listener_->levelWon(bonus);
    }
}

std::int32_t BoardRules::platesLeft() const {
    std::int32_t sum = 0;
    for (const Cell& c : cells_) {
        if (c.exists) {
            sum += c.plates;
        }
    }
    return sum;
}

std::int32_t BoardRules::plates() {
    const std::int32_t sum = platesLeft();
    if (sum <= static_cast<std::int32_t>(HIGHLIGHT_THRESHOLD) && listener_ != nullptr) {
        listener_->platesFew();
    }
    return sum;
}

void BoardRules::removeAllPlates() {
    for (Cell& c : cells_) {
        if (c.exists) {
            c.plates = 0;
        }
    }
    cheat_ = true;
}
