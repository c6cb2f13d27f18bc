#pragma once
// The level editor screen (development mode): the level on an editor board, buttons that change its
// options, the probabilities and delays of the ball types, its background and its place in the level
// list, that switch to the previous or next level, save it and play it, and run the difficulty bot on
// it. Reached from the game screen ("edit", F4 in development mode); made new each time.
//
// Operations offered to the screen file by name (besides the scene base's, "loadMainMenu" among them,
// which leaves without saving): "board_mode", "locks_mode", "ball:", "inc_option:", "dec_option:",
// "inc_prob:", "dec_prob:", "inc_delay:", "dec_delay:", "setBackground:", "switchBg:", "prevBg",
// "nextBg", "moveLevel:", "switchLevel:", "save", "saveexit", "runBot".
//
// Files: the level of a name N is `baseLevelsPath` + "data/levels/N.plist.xml"; the level list is read
// from and written to `baseLevelsPath` + "data/levelset.xml" directly. Every file is replaced in one
// step (a temporary file renamed over it); temporary files that an editor killed in the middle of a
// save left beside them are removed when the editor opens (those older than a minute). A save or a list
// that cannot be written leaves the file on disk as it was, says so in the screen's "message", and the
// editor stays where it is: `switchLevel` and `saveexit` only move on after a save that worked.
//
// Named objects it writes: "levelname", "levelidx", "plates_count", "plates_detail", the option texts
// "initial_balls_txt", "colors_txt", "balls_txt", "rballs_txt", "rate_limit_txt", "gold_time_txt",
// "prob_txt_C" and "delay_txt_C" for each ball type C of BALL_TYPES, "background_name", "mode_txt",
// "mode_marker" (moved onto "mode_board", "mode_locks" or "mode_ball_C"), "message", "bot_status",
// "bot_progress" (shown while the bot plays) with its bar "bot_progress_bar", "bot_report". Its
// containers: "board", "background".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BaseScene.h"
#include "core/PropertyList.h"
#include "editor/BotRunner.h"

class EditorBoard;

class EditorScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/editor.sg.xml";
    static constexpr const char* BACKGROUNDS = "data/partials/backgrounds";
    // The ball types of the probability and delay rows and of the ball buttons, in this order.
    static constexpr std::string_view BALL_TYPES = "123456789abcdefghijk";
    // The whole-number options with +/- buttons, in the order of the screen.
    static const std::vector<std::string>& intOptions();
    // Games the bot plays for its report.
    static constexpr std::uint32_t BOT_GAMES = 100;

    void init() override;
    // The editor for the level `name`: the screen file, then the level.
    void initWithLevel(const std::string& name);
    // Loads the screen file again and shows the board being edited in it.
    void reload() override;
    // Loads the level from its file (anything not saved is dropped).
    void reset() override;
    // Also follows the bot running in the background.
    void frame(float dt) override;

    void loadLevel(const std::string& name);
    // Shows the whole-number options in their texts.
    void linkTexts();

    void board_mode();
    void locks_mode();
    void ball(const std::string& type);

    void inc_option(const std::string& name);
    void dec_option(const std::string& name);
    // Adds `diff` to a whole-number option (a missing option starts at 0); no limits.
    void changeIntOption(const std::string& name, std::int64_t diff);
    // Probabilities move by 0.1 and stay on hundredths; they do not go below 0. Delays move by 1 and do
    // not go below 0.
    void inc_prob(const std::string& type);
    void dec_prob(const std::string& type);
    void inc_delay(const std::string& type);
    void dec_delay(const std::string& type);
    void updateProbTxtFor(char16_t type);
    void updateProbTxts();
    void updateDelayTxtFor(char16_t type);
    void updateDelayTxts();

    void setBackground(const std::string& name);
    // Moves `step` places through the backgrounds (sorted by name), stopping at either end.
    void switchBg(int step);
    void prevBg();
    void nextBg();

    // Trades places in the level list with the level `step` places away (held to the list's ends).
    void moveLevel(const std::string& step);
    // Saves, then opens the level `step` places away in the list (the same one again at an end).
    void switchLevel(const std::string& step);
    // Saves, then plays the level on a new game screen.
    void saveexit();
    // Saves, then runs the bot on the level in the background (BOT_GAMES games).
    void runBot();

    // Saves the level to its file; false (and the message says why) when it was not written.
    bool save();

    EditorBoard* board() const { return board_.get(); }
    const std::string& levelName() const { return level_name; }
    const PlistDictionaryRef& levelData() const { return level_data; }
    // The background files, sorted by name.
    std::vector<std::string> backgrounds() const;
    BotRunner& bot() { return bot_; }

private:
    void registerOperations();
    void showLevelPosition();
    void showBackgroundName();
    void showMode();
    void showBotReport();
    void followBot();
    void showMessage(const std::string& text, bool problem);
    void setTextOf(const char* name, const std::string& text);
    PlistDictionaryRef options() const;
    std::string levelPath() const;

    std::string level_name;
    Ref<EditorBoard> board_;
    PlistDictionaryRef level_data;
    BotRunner bot_;
    BotRunner::Status shown_bot_status = BotRunner::Status::Idle;
    std::uint32_t shown_bot_games = 0;
};
