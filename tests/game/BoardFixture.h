#pragma once
// A board in a scene of its own, loaded from a level written for the test, with the fixture game root
// (tests/game/root: small sprite files with real timings, effect files that only carry their names)
// and a private per-user folder. Input goes through the scene, as the director hands it on.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/Board.h"
#include "scene/Scene.h"
#include "support/LevelText.h"
#include "support/TestSupport.h"

// A scene that offers the operations the board calls and records every call, e.g. "win",
// "showTutorial:plates", "addAchivement:5balls".
class RecordingScene : public Scene {
public:
    void init() override;
    std::vector<std::string> calls;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the level, loads it into a new board in the scene (or outside any scene) and lets the
    // preplaced and initial balls grow.
    Board& load(const LevelSpec& spec, bool in_scene = true);
    std::string writeLevel(const LevelSpec& spec, const std::string& name = "level");
    // Runs frames of 1/60 s until the board is idle (at most `seconds` of game time).
    void settle(float seconds = 60.0f);
    void frames(int count);
    KSPoint cellPoint(int x, int y) const;
    // Pointer over the cell, left button down and up.
    void click(int x, int y);
    // Clicks the ball, then the target, then settles; true when the ball set off.
    bool move(int x1, int y1, int x2, int y2);

    // Names of the effects started (on the scene and on the board) since the last call, in order.
    std::vector<std::string> takeEffects();
    // Type of the grown ball at (x, y), '0' for none; of the new ball with `next`.
    char ballAt(int x, int y) const;
    char nextAt(int x, int y) const;
    // The board's grown balls as 9 rows of 17 characters.
    std::vector<std::string> ballRows() const;
    // Places a grown ball of that type directly (the ball is created, placed and grown at once).
    Ball* putBall(char type, int x, int y);

    // The money the player has when `load` starts a level.
    std::uint32_t money = 0;
    UserFolderScope users;
    TempDir dir;
    Ref<RecordingScene> scene;
    Ref<Board> board;
};
