#pragma once
// The game screen as the menu starts it, on the small game root tests/screens/root (a screen file with
// every named place, the popups, two tutorials, a few levels and a level list), with a fresh director,
// a private per-user folder holding one player, "pat", who has seen the "basics" tutorial, and a fixed frame
// time of 1/60 s. Input goes through the director as SDL events, as the main loop hands them on.

#include <gtest/gtest.h>

#include <string>

#include "GameScene.h"
#include <SDL.h>

#include "game/Board.h"
#include "support/TestSupport.h"

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the level as the menu does (`loadGameWithLevel`) and runs its first frame.
    GameScene& start(const std::string& name);
    // Runs main-loop iterations of 1/60 s.
    void frames(int count);
    // Runs frames until the board is idle (at most a minute of game time).
    void settle();
    // Makes some possible move (the first grown ball, in reading order, with a free cell it can
    // reach); false when there is none.
    bool anyMove();
    // Presses and releases the left button over the centre of a named object of the current scene.
    void clickOn(const std::string& name);
    // Clicks the ball, then the target, through the scene's pointer input, then settles; true when the
    // ball set off.
    bool move(int x1, int y1, int x2, int y2);
    void key(SDLKey sym);
    void focus(bool gained);
    // The text of a named object of the current scene, "(none)" when it has none or is missing.
    std::string text(const std::string& name);
    // The selected player's record as written to the users file (none when it is not there).
    PlistDictionaryRef savedUser();
    static std::string root();

    UserFolderScope users;
    GameScene* game = nullptr;
    Board* board = nullptr;
};
