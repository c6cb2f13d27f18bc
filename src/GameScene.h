#pragma once
// The play screen: the screen file "data/scenes/game.sg.xml" with the one board in its container
// "board", the heads-up display of a puzzle or a challenge level in "hud", the level's background in
// "background" and its music; the pause, win and loss popups; the progress stored after a win; the
// development and cheat keys. One game screen is made once and reused for every level
// (`BaseScene::gameScene`).
//
// Operations offered to the screen's handlers by name (besides the scene base's): "pause",
// "continue", "restart", "exit", "edit", "win", "lose", "lose_endless", "showPopup:", "removePopup",
// "removeWinPopup", "removeLosePopup", "startMusic", "coinsFromCell:". The board calls "win", "lose",
// "lose_endless" and "showTutorial:", and its cells "coinsFromCell:" when a plate's money is earned.
//
// Coins: the money of a lifted plate flies from its cell to the money counter, in the layer
// "flying_coins" above the heads-up display: the effect "data/effects/coins_N.xml" (N the amount) starts
// at the cell and each of its flights ("fly") is sent to the middle of "money_icon"; coins started in the
// same frame (a line over several plates, an explosion) take a little longer one after another, so they
// pour into the counter. "data/effects/coins_land.xml" plays on the icon in each frame in which coins
// arrive. The coins draw no random numbers.
//
// A popup pauses the board while it is on screen. A level ends once: after a win or a loss neither
// Escape nor the loss of the window focus puts the pause popup over the end-of-level popup, and the
// pause popup is never shown twice. A level file that cannot be read leaves the board stopped and
// says so on the screen ("level_error"); missing background, music or tutorial files only leave a
// line in the log.

#include <cstdint>
#include <string>
#include <vector>

#include "BaseScene.h"

class Board;
class Fly;

class GameScene : public BaseScene {
public:
    // The popups and parts of the screen.
    static constexpr const char* SCREEN_FILE = "data/scenes/game.sg.xml";
    static constexpr const char* HUD_PUZZLE = "data/partials/hud_puzzle.xml";
    static constexpr const char* HUD_ENDLESS = "data/partials/hud_endless.xml";
    static constexpr const char* PAUSE_POPUP = "data/partials/game/pause.xml";
    static constexpr const char* WIN_POPUP = "data/partials/game/win.xml";
    static constexpr const char* LOSE_POPUP = "data/partials/game/lose.xml";
    static constexpr const char* LOSE_ENDLESS_POPUP = "data/partials/game/lose_endless.xml";

    // An empty board (no level) and the screen file.
    void init() override;
    // A game screen with a new board of its own for the level, the screen file loaded again with the
    // loading progress shown on "loading_progress".
    void initWithLevel(const std::string& name);
    // Loads the level into the board and sets the screen up for it; state "start" until the first frame.
    void setLevel(const std::string& name);
    // Loads the screen file again and puts the board back into "board" (development shortcut).
    void reload() override;
    // The per-visit set-up after `setLevel`: hint time and instructions of the first levels, the board
    // running and enabled, no popup, the music.
    void reset() override;
    void frame(float dt) override;
    // Development and cheat keys, then the scene's own handling.
    void buttonDown(int code, KSPoint point) override;
    // Focus lost: the pause popup (unless the board is stopped already) and silence. Focus regained:
    // the sound comes back, unless the player had muted it.
    void activate(bool active) override;

    void pause();
    void continueGame();
    void restart();
    void exit();
    void edit();
    // The board's level end: the win keeps the level's best time, the money and the unlocked level in
    // the player's record; the loss of the challenge keeps a better score.
    void win();
    void lose();
    void loseEndless();
    // An achievement the board reports ("addAchivement:"): kept once a player, with its effect.
    void addAchievement(const std::string& name);
    // Pauses the board, then shows the popup; nothing happens (and the board runs on) for a missing file.
    bool showPopup(const std::string& file) override;
    // The board runs again unless another popup follows from the queue.
    void removePopup();
    void removeWinPopup();
    void removeLosePopup();
    void startMusic();
    // Coins for `amount` from the cell to the money counter (nothing without the layer, the icon or
    // the effect file for that amount).
    void coinsFromCell(const DisplayObject* cell, std::uint32_t amount);

    Board* board() const { return board_.get(); }
    const std::string& levelName() const { return level_name; }
    // True when the level's file was read (a board that can be played and ended).
    bool levelReadable() const;

private:
    // Lights the coin icon up when flights have arrived since the last frame.
    void landCoins();
    // Steps of `setLevel` after the board has its level: heads-up display, level number, background,
    // volume controls, best score, state "start".
    void setupLevelScreen();
    void showLevelDetails();
    void putBoardIntoContainer();
    void resumeBoard();
    void showLevelError();
    bool cheatKeysAllowed() const;

    std::string level_name;
    Ref<Board> board_;
    bool first_frame = true;
    // Coins on their way to the counter, and the coin effects started in the current frame.
    std::vector<Ref<Fly>> coins_in_flight;
    float coins_started_at = -1.0f;
    std::uint32_t coins_started = 0;
};
