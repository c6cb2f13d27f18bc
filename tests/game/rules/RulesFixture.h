#pragma once
// The rules alone on a level written for the test, played on a clock of fixed frames of 1/60 s: every
// ball grows in kGrowFrames frames, a ball travels two frames a cell. What the rules report is kept as
// words ("removed 2,0 '1' +10", "lines 3 at 0", …) for the tests to read in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/BoardRules.h"
#include "rules/FixedFramePlay.h"
#include "support/LevelText.h"

class EventLog : public RulesListener {
public:
    std::vector<std::string> words;
    // Pauses the level when a tutorial is due, as the game screen's popup does.
    bool pause_for_tutorials = false;
    BoardRules* rules = nullptr;

    void cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) override;
    void cellLocked(std::int32_t x, std::int32_t y) override;
    void ballPlaced(std::int32_t x, std::int32_t y, char16_t type) override;
    void growthStarted(std::int32_t x, std::int32_t y) override;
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
};

class RulesTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kGrowFrames = 18;

    void SetUp() override;
    // Loads the level and starts it (the first balls grow); the reports of the start are dropped.
    BoardRules& load(const LevelSpec& spec, std::uint32_t money = 0);
    // The player's move, played until the board is idle; false when it was refused.
    bool move(int x1, int y1, int x2, int y2) { return play.play(x1, y1, x2, y2); }
    // The reports since the last call, in order.
    std::vector<std::string> take();
    // The reports since the last call that start with `kind`.
    std::vector<std::string> take(const std::string& kind);
    // Type of the grown (waiting) ball at (x, y), '0' for none.
    char ballAt(int x, int y) const;
    char nextAt(int x, int y) const;
    // The grown balls of a row, x from 0 to `width` − 1.
    std::string row(int y, int width) const;

    BoardRules rules;
    EventLog log;
    FixedFramePlay play{rules, 1.0f / 60.0f, [](char16_t) { return kGrowFrames; }};
};
