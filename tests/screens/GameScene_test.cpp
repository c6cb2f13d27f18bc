// The game screen as a player meets it: a level started as the menu starts it, played through the
// pointer and the keyboard to its win or its loss, with the popups, the progress that is kept and the
// keys of the screen.

#include "GameScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GameSceneFixture.h"
#include "LevelList.h"
#include "PlayerProgress.h"
#include "PlayingStatSender.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "audio/Audio.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSRandom.h"
#include "effects/Fly.h"
#include "game/Cell.h"

using GameScreen = GameSceneTest;

namespace {
// A missing object and a hidden one both give false, so `EXPECT_FALSE(visible(...))` also passes
// when the current scene has no object of that name.
bool visible(const char* name) {
    DisplayObject* object = Director::currentScene()->getChildByName(name);
    return object != nullptr && object->visible();
}
} // namespace

// Plays "02" to a win at a known time so that every figure in the win popup can be worked out by
// hand, then checks the users file and the way out of the popup.
TEST_F(GameScreen, ClearingTheLastPlateWinsWithTheTimeBonusAndKeepsTheProgress) {
    // Set before the level starts, because the counter is checked against this amount before any
    // move is made.
    UserManager::selectedUser()->set("tokens", PlistValue(100));
    start("02");
    EXPECT_EQ(game->stateName(), "default");
    EXPECT_EQ(text("level_name"), "1") << "first in the list";
    EXPECT_EQ(text("money"), "100") << "the player's money from the start";
    // Gold time 120 s; the one-cell move takes two frames, so it lands at 95.5 s.
    while (board->playTime() + 2.0f / 60.0f < 95.5f - 0.001f) {
        // Stops at the first frame from which two more reach 95.5 s. The 0.001 s taken off absorbs
        // the rounding of thousands of added 1/60 s steps, which could otherwise cost one frame
        // too many.
        frames(1);
    }
    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_NEAR(board->playTime(), 95.5f, 0.01f);
    ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Won);
    EXPECT_EQ(game->currentPopupFile(), GameScene::WIN_POPUP);
    EXPECT_EQ(game->stateName(), "win");
    // The gold time of 120 s less 95.5 s leaves 24.5 s. Rounded up for display that is 25 s, while
    // the bonus counts only whole tens: two coins, plus one for the plate, makes the total of 3.
    EXPECT_EQ(text("bonus_time"), "00:25") << "24.5 s left, shown in whole seconds rounded up";
    EXPECT_EQ(text("bonus_money"), "2") << "one coin per whole ten seconds";
    EXPECT_EQ(text("level_money"), "1") << "the last plate of the cell";
    EXPECT_EQ(text("total_level_money"), "3");
    EXPECT_EQ(text("final_time"), "01:36");

    // Read back from the users file, so the checks below cover what was written to disk and not
    // just the record in memory: 100 coins held plus 3 earned gives 103.
    PlistDictionaryRef saved = savedUser();
    ASSERT_TRUE(saved) << "the users file is written";
    EXPECT_EQ(saved->get("tokens").intValue(), 103);
    EXPECT_EQ(saved->get("last_level").intValue(), 1) << "the next level of the list opens";
    ASSERT_TRUE(saved->get("best_times").asDictionary());
    // The stored best time drops the fraction, 95.5 s becoming 95, whereas the popup rounds the
    // same time up to 96 s and shows 01:36.
    EXPECT_EQ(saved->get("best_times").asDictionary()->get(LevelList::levelPath("02")).intValue(), 95);

    // An exact comparison is right here: a clock that stands still returns the very same float,
    // and a single further frame would change it.
    const float at_win = board->playTime();
    frames(60);
    EXPECT_EQ(board->playTime(), at_win) << "the clock stands still after the win";
    clickOn("win_ok");
    // Half a second of frames for the popup to close and the scene to change, neither of which is
    // expected in the frame of the click.
    frames(30);
    EXPECT_NE(Director::currentScene(), game) << "the closed win popup leads away from the level";
}

TEST_F(GameScreen, AWinRaisesTheUnlockedLevelButNeverLowersIt) {
    // Winning position 3 opens position 4. A player stored at 2 is therefore raised to 4, while
    // one already at 9 keeps 9.
    for (auto [stored, expected] : {std::pair{2, 4}, std::pair{9, 9}}) {
        UserManager::selectedUser()->set("last_level", PlistValue(stored));
        // The capture has to exist before the level starts, since the missing background is
        // reported while the level loads.
        LogCapture log;
        start("05"); // position 3 of the list
        EXPECT_EQ(text("level_name"), "4");
        EXPECT_TRUE(
            log.contains("GameScene: no background file data/partials/backgrounds/nowhere.xml for level 05"));
        ASSERT_TRUE(move(2, 1, 2, 0)) << "a level without its background still plays";
        ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Won);
        ASSERT_TRUE(savedUser());
        EXPECT_EQ(savedUser()->get("last_level").intValue(), expected) << "stored " << stored;
    }
}

// Follows a lost puzzle through its popup and back to a playable board. The 7 coins and the
// unlocked level 0 must come out of the loss unchanged.
TEST_F(GameScreen, ALostPuzzleShowsItsPopupKeepsNoMoneyAndRestartsWhenClosed) {
    UserManager::selectedUser()->set("tokens", PlistValue(7));
    start("lose");
    ASSERT_TRUE(move(2, 0, 4, 0));
    // The ball sent to (4, 0) is moved again, to (3, 0). The level is lost only after this second
    // move, so both have to succeed for the rest of the test to mean anything.
    ASSERT_TRUE(move(4, 0, 3, 0));
    ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Lost);
    EXPECT_EQ(game->currentPopupFile(), GameScene::LOSE_POPUP);
    EXPECT_EQ(text("final_score"), "0");
    EXPECT_EQ(UserManager::selectedUser()->get("tokens").intValue(), 7);
    EXPECT_EQ(PlayerProgress::lastLevel(), 0u);

    clickOn("lose_ok");
    frames(30);
    EXPECT_EQ(game->currentPopup(), nullptr);
    EXPECT_EQ(board->levelEnd(), Board::LevelEnd::None) << "the level starts again";
    // The move counter, the pause flag and the enabled flag are checked one by one, because a
    // restart that left any of them as the loss had set it could still look right on the screen.
    EXPECT_EQ(board->moves(), 0u);
    EXPECT_FALSE(board->pause());
    EXPECT_TRUE(board->enabled());
    EXPECT_TRUE(move(2, 0, 4, 0)) << "and can be played";
}

// Plays the endless level until the board is full, once with a stored best score that is easy to
// beat and once with one that is out of reach.
TEST_F(GameScreen, LosingTheChallengeKeepsTheBestScoreOnlyWhenHigher) {
    // The first row alone brings 30 points, which is already above 10, while 1000000 is far more
    // than a game of some fifty moves is expected to reach.
    for (auto [stored, higher] : {std::pair{10, true}, std::pair{1000000, false}}) {
        UserManager::selectedUser()->set("best_endless_score", PlistValue(stored));
        // Written out before the game because the last check reads the users file: when the score
        // is not beaten, the file must already hold the old value.
        UserManager::saveUsers();
        LogCapture log;
        start(LevelList::CHALLENGE);
        EXPECT_TRUE(log.contains("GameScene: no music file data/music/challenge.ogg"))
            << "the challenge's music";
        ASSERT_TRUE(board->endless());
        DisplayObject* hud = game->getChildByName("hud");
        ASSERT_NE(hud, nullptr);
        EXPECT_NE(hud->getChildByName("score"), nullptr) << "the challenge's display";
        EXPECT_EQ(hud->getChildByName("gold_time_value"), nullptr) << "not the puzzle's";
        EXPECT_EQ(text("best_score"), std::to_string(stored));
        EXPECT_EQ(text("level_name"), "") << "the challenge is not in the list and shows no number";
        ASSERT_TRUE(move(3, 0, 2, 0));
        ASSERT_EQ(board->score(), 30u) << "a row of three";
        // The limit of 50 moves keeps a board that never fills from looping for ever; the
        // assertion after the loop then fails. `anyMove()` returning false before the level has
        // ended fails the test as well.
        for (int i = 0; i < 50 && board->levelEnd() == Board::LevelEnd::None; ++i) {
            ASSERT_TRUE(anyMove());
        }
        ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Lost);
        EXPECT_EQ(game->currentPopupFile(), GameScene::LOSE_ENDLESS_POPUP);
        EXPECT_EQ(text("final_endless_score"), std::to_string(board->score()));
        ASSERT_TRUE(savedUser());
        // The cast gives both branches a signed 64-bit type; without it the unsigned score would
        // turn the conditional, and with it `stored`, into an unsigned value.
        EXPECT_EQ(savedUser()->get("best_endless_score").intValue(),
                  higher ? static_cast<std::int64_t>(board->score()) : stored);
    }
}

// Changes the board and the clock, restarts through the pause popup and checks that both are back
// at their start.
TEST_F(GameScreen, RestartFromThePausePopupStartsTheLevelAfresh) {
    start("02");
    EXPECT_FLOAT_EQ(board->hintTime(), 0.5f);
    // Empties (0, 0), so that finding a ball there after the restart proves that the balls were
    // laid out again.
    ASSERT_TRUE(move(0, 0, 0, 1));
    // Two seconds of play put the clock well past the 0.6 s limit below, so a restart that kept
    // the old time would be noticed.
    frames(120);
    key(SDLK_ESCAPE);
    ASSERT_EQ(game->currentPopupFile(), GameScene::PAUSE_POPUP);
    clickOn("restart_button");
    // These 30 frames last 0.5 s, so a clock that began at 0 when the popup went cannot have
    // reached 0.6 s.
    frames(30);
    EXPECT_EQ(game->currentPopup(), nullptr);
    EXPECT_EQ(game->stateName(), "default");
    EXPECT_EQ(board->moves(), 0u);
    EXPECT_LT(board->playTime(), 0.6f) << "the clock starts again from 0 once the popup has gone";
    EXPECT_FALSE(board->pause());
    ASSERT_NE(board->cellAtX(0, 0), nullptr);
    EXPECT_NE(board->cellAtX(0, 0)->ball(), nullptr) << "the balls are back in their places";
    EXPECT_FLOAT_EQ(board->hintTime(), 10.0f) << "a restart resets the board only";
}

// Pausing can be asked for by the key and by the window losing focus. Whatever the order, one
// popup must come of it, and closing it must set the clock going again.
TEST_F(GameScreen, EscapeAndTheLossOfFocusPauseTheLevelOnce) {
    start("05");
    key(SDLK_ESCAPE);
    ASSERT_EQ(game->currentPopupFile(), GameScene::PAUSE_POPUP);
    const float paused_at = board->playTime();
    frames(60);
    EXPECT_EQ(board->playTime(), paused_at) << "the clock stands still";
    // Both ways of pausing are tried again while the popup is already open; a request that was not
    // ignored would show up in the queue, not as the current popup.
    key(SDLK_ESCAPE);
    focus(false);
    focus(true);
    EXPECT_TRUE(game->popupQueue().empty()) << "no second pause popup waits behind the first";

    clickOn("continue_button");
    frames(30);
    EXPECT_EQ(game->currentPopup(), nullptr);
    // One second of game time. The check asks for just over 0.9 s, which leaves room for rounding
    // in the added frames.
    frames(60);
    EXPECT_GT(board->playTime(), paused_at + 0.9f) << "the clock runs again";

    // This time the focus is lost with no popup open, which shows that it pauses the level without
    // the help of the escape key.
    focus(false);
    EXPECT_EQ(game->currentPopupFile(), GameScene::PAUSE_POPUP);
    EXPECT_TRUE(board->pause());
}

// Ends one level in a win and another in a loss, then tries both ways of pausing on each. The end
// popup must stay in front with nothing queued behind it, or closing it would lead to a pause
// popup for a finished level.
TEST_F(GameScreen, NoPausePopupComesOverTheEndOfALevel) {
    struct Case {
        const char* level;
        std::vector<std::array<int, 4>> moves;
        const char* popup;
    };
    for (const Case& c : {Case{"02", {{2, 1, 2, 0}}, GameScene::WIN_POPUP},
                          Case{"lose", {{2, 0, 4, 0}, {4, 0, 3, 0}}, GameScene::LOSE_POPUP}}) {
        start(c.level);
        // The moves are played in order, and each must succeed before the next: in "lose" the
        // second one starts from the cell where the first one ended.
        for (const auto& m : c.moves) {
            ASSERT_TRUE(move(m[0], m[1], m[2], m[3]));
        }
        ASSERT_EQ(game->currentPopupFile(), c.popup);
        focus(false);
        key(SDLK_ESCAPE);
        focus(true);
        EXPECT_EQ(game->currentPopupFile(), c.popup) << c.level;
        EXPECT_TRUE(game->popupQueue().empty()) << c.level;
    }
}

TEST_F(GameScreen, LosingTheFocusSilencesTheGameAndKeepsThePlayersMute) {
    if (!Director::audio().withAudio()) {
        GTEST_SKIP() << "no audio device";
    }
    // Starts from an audible volume, so that the mute seen after the focus is lost comes from the
    // focus and not from the level the sound was set to.
    Director::setMasterVolume(0.8f);
    start("05");
    focus(false);
    EXPECT_TRUE(Director::soundMuted());
    focus(true);
    EXPECT_FALSE(Director::soundMuted()) << "the sound comes back with the focus";

    // The focus goes and comes back a second time, now with the sound already muted, so regaining
    // it must restore the state from before and not simply switch the sound on.
    game->muteSound(); // the player's own choice, from the pause popup
    focus(false);
    focus(true);
    EXPECT_TRUE(Director::soundMuted()) << "a player who muted the sound is not unmuted by the focus";
}

// Tries the cheat keys under three conditions in turn: no permission, the player's own
// `cheats_enabled`, and development mode with that flag taken away again.
TEST_F(GameScreen, CheatKeysWorkOnlyForPlayersAllowedToCheatOrInDevelopmentMode) {
    start("02");
    key(SDLK_w);
    key(SDLK_F6);
    // The level has one plate, and "w" would have brought the count to 0; the tutorial seen by the
    // player likewise shows that F6 did nothing.
    EXPECT_EQ(board->plates(), 1) << "no cheats for this player";
    EXPECT_TRUE(PlayerProgress::tutorialSeen("basics"));

    UserManager::selectedUser()->set("cheats_enabled", true);
    key(SDLK_F6);
    EXPECT_FALSE(PlayerProgress::tutorialSeen("basics"));
    ASSERT_TRUE(savedUser());
    ASSERT_TRUE(savedUser()->get("tutorials").asDictionary());
    EXPECT_TRUE(savedUser()->get("tutorials").asDictionary()->empty()) << "emptied in the users file";
    key(SDLK_F8);
    EXPECT_NE(board->hintBall(), nullptr) << "the best move is shown";
    // The key takes the plates away but does not end the level by itself. The win comes with the
    // next move, and `cheat()` marks the game as helped.
    key(SDLK_w);
    EXPECT_EQ(board->plates(), 0);
    EXPECT_TRUE(board->cheat());
    ASSERT_TRUE(move(0, 0, 0, 1));
    EXPECT_EQ(board->levelEnd(), Board::LevelEnd::Won) << "the next move wins";

    // The flag is withdrawn before development mode is switched on, so that what F5 does below can
    // only be due to the mode.
    UserManager::selectedUser()->set("cheats_enabled", false);
    Director::setDevMode(true);
    start("02");
    key(SDLK_F5);
    EXPECT_EQ(board->plates(), 0) << "development mode allows the cheat keys";
}

TEST_F(GameScreen, AWinIsReportedToTheStatisticsButNotOneWonWithTheCheatKey) {
    // The local tally goes into the working folder: a private one for this test.
    struct WorkingFolder {
        // Member initialisers run before the constructor's body, so this holds the old folder
        // before the body changes it.
        std::filesystem::path previous = std::filesystem::current_path();
        explicit WorkingFolder(const std::string& path) { std::filesystem::current_path(path); }
        ~WorkingFolder() { std::filesystem::current_path(previous); }
    };
    TempDir work;
    // Declared after `work` and therefore destroyed before it: the process has left the folder by
    // the time `work` goes.
    WorkingFolder in(work.path());
    SEND_PLAYING_STAT = true;
    stat_host.clear(); // no service: only the local line
    UserManager::selectedUser()->set("cheats_enabled", true);

    start("02");
    key(SDLK_w);
    ASSERT_TRUE(move(0, 0, 0, 1));
    ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Won);
    EXPECT_FALSE(KSFileExists(work.file(PlayingStatSender::LOCAL_FILE))) << "a cheated win is not reported";

    start("02");
    // Plays for 1.5 s first, so the reported time is a real one; with the frames of the move added
    // it is rounded up to whole seconds just as the expected text does it.
    frames(90);
    ASSERT_TRUE(move(2, 1, 2, 0));
    ASSERT_EQ(board->levelEnd(), Board::LevelEnd::Won);
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(board->playTime())));
    // The whole file is compared with a single line, so a line left behind by the cheated game
    // would fail the check as well.
    EXPECT_EQ(KSReadFile(work.file(PlayingStatSender::LOCAL_FILE)).value_or("(none)"),
              LevelList::levelPath("02") + ";3;pat;" + seconds + ";40;1\r\n");
}

TEST_F(GameScreen, TheFirstLevelShowsItsInstructionsAndAnEarlyHint) {
    start("02");
    EXPECT_TRUE(visible("first_level_instructions"));
    // 40 frames are about 0.67 s, just past the 0.5 s hint time of the first level and far short
    // of the 10 s used by the other one.
    frames(40);
    EXPECT_NE(board->hintBall(), nullptr) << "a hint after half a second";
    start("05");
    EXPECT_FALSE(visible("first_level_instructions"));
    EXPECT_FLOAT_EQ(board->hintTime(), 10.0f);
}

TEST_F(GameScreen, AScreenMadeForOneLevelAndAReloadKeepOneSetOfObjects) {
    // As the level editor starts a play test: a screen of its own with a new board for the level.
    LogCapture log;
    // This scene belongs to the test and not to the fixture, so `game` and `board` do not refer to
    // it; everything below goes through `own`.
    auto own = DisplayObject::make<GameScene>();
    own->initWithLevel("05");
    Director::setScene(own);
    for (const char* line : {"GameScene init", "GameScene initWithLevel: 05", "GameScene 1"}) {
        EXPECT_TRUE(log.contains(line)) << line;
    }
    EXPECT_TRUE(log.contains("LPATH: " + LevelList::levelPath("05")));
    ASSERT_NE(own->board(), nullptr);
    EXPECT_EQ(own->board()->filename(), LevelList::levelPath("05"));
    EXPECT_EQ(own->levelName(), "05");
    EXPECT_EQ(text("level_name"), "4");
    DisplayObject* container = own->getChildByName("board");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->children().size(), 1u);
    EXPECT_EQ(container->getFirstChild(), own->board());
    // Counted after the level is set up, to be compared after the reload: objects added a second
    // time would raise the number.
    const std::size_t objects = own->children().size();

    own->reload(); // the development shortcut
    // Looked up again because the reload puts new objects on the screen, and the pointer found
    // earlier belongs to the old set.
    container = own->getChildByName("board");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getFirstChild(), own->board()) << "the board goes back into the new screen";
    EXPECT_EQ(own->children().size(), objects) << "the screen file is not loaded twice";
    ASSERT_NE(own->getChildByName("hud"), nullptr);
    EXPECT_NE(own->getChildByName("hud")->getChildByName("gold_time_value"), nullptr)
        << "nor the display lost";
    // Takes the scene from the director while `own` still holds it, so that nothing keeps showing
    // it after the test.
    Director::setScene(nullptr);
}

// An unreadable level must leave a usable screen: a message, a stopped board and a working pause
// popup. The same screen is then used for a good level, reloaded, and given the bad level again.
TEST_F(GameScreen, ALevelFileThatCannotBeReadSaysSoAndStopsTheBoard) {
    LogCapture log;
    start("broken");
    EXPECT_TRUE(visible("level_error"));
    EXPECT_EQ(text("level_error"), "This level could not be read.");
    EXPECT_TRUE(
        log.contains("GameScene: the level file " + LevelList::levelPath("broken") + " cannot be read"));
    EXPECT_FALSE(board->enabled());
    ASSERT_NE(game->getChildByName("hud"), nullptr);
    EXPECT_NE(game->getChildByName("hud")->getChildByName("gold_time_value"), nullptr)
        << "the puzzle's display: an empty board is no challenge";
    // Two seconds of frames would move a running clock clearly away from 0, so the exact
    // comparison is safe to make.
    frames(120);
    EXPECT_EQ(board->playTime(), 0.0f) << "no clock runs for an empty board";
    key(SDLK_ESCAPE);
    EXPECT_EQ(game->currentPopupFile(), GameScene::PAUSE_POPUP) << "the way out is still there";

    // Starting a good level has to undo each effect of the bad one: the message, the disabled
    // board and the popup left open above.
    start("02");
    EXPECT_FALSE(visible("level_error"));
    EXPECT_TRUE(board->enabled());
    EXPECT_EQ(game->currentPopup(), nullptr);

    game->reload(); // a fresh copy of the screen file still has room for the message
    start("broken");
    DisplayObject* message = game->getChildByName("level_error");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->visible());
    EXPECT_NE(message->parent(), nullptr) << "the message is on the screen";
}

namespace {
// Every flight below the object, in tree order.
void collectFlights(DisplayObject& object, std::vector<Ref<Fly>>& out) {
    if (auto* flight = dynamic_cast<Fly*>(&object)) {
        // Holds a reference of its own, so a flight can still be asked for its parent after it has
        // landed and left the layer.
        out.push_back(flight->self<Fly>());
    }
    for (const Ref<DisplayObject>& child : object.children()) {
        collectFlights(*child, out);
    }
}

// Effects in the layer that carry no coins: the coin icon lighting up.
std::size_t landings(DisplayObject& layer) {
    // Looks at the layer's direct children only. An effect with no `Fly` at any depth counts as
    // one landing; an effect that still carries coins counts as none.
    std::size_t count = 0;
    for (const Ref<DisplayObject>& effect : layer.children()) {
        std::vector<Ref<Fly>> flights;
        collectFlights(*effect, flights);
        count += flights.empty() ? 1 : 0;
    }
    return count;
}

// The balls on the board and the balls waiting to grow, cell by cell ('.' for none, ' ' off the board).
std::string dealt(const Board& board) {
    std::string out;
    for (std::uint32_t i = 0; i < SIZE_X * SIZE_Y; ++i) {
        const Cell* cell =
            board.cellAtX(static_cast<std::int32_t>(i % SIZE_X), static_cast<std::int32_t>(i / SIZE_X));
        // Every place adds exactly two characters, row by row: "3." is a ball of type '3' with
        // nothing growing, and " ." is a place off the board. Equal strings therefore mean equal
        // boards.
        out += cell == nullptr ? ' ' : cell->ball() ? static_cast<char>(cell->ball()->type()) : '.';
        out += cell != nullptr && cell->nextBall() ? static_cast<char>(cell->nextBall()->type()) : '.';
    }
    return out;
}
} // namespace

// Plays the same game twice and compares the boards. If the coin effects drew from the game's
// random numbers, the balls dealt by the second move would differ between the two.
TEST_F(GameScreen, LiftedPlatesSendTheirCoinsToTheCounterAndTheBallsDealtStayTheSame) {
    // The same two moves, with the coins and without them (the layer taken away): the first lifts two
    // single plates and the top of a double one, the second makes no line, so new balls are dealt.
    auto play = [&](bool coins) -> std::string {
        start("02"); // the one game screen, made before either game so that both start alike
        // Resetting just before "coins" is loaded gives both games the same sequence from the
        // first ball on.
        KSResetRand();
        start("coins");
        DisplayObject* layer = game->getChildByName("flying_coins");
        if (!coins && layer != nullptr) {
            game->removeChild(layer);
        }
        frames(1);
        EXPECT_TRUE(move(2, 1, 2, 0));
        EXPECT_EQ(board->levelMoney(), 12u);
        // Taken after the first move and compared once the coins have gone, so any number drawn
        // during their flight is caught directly and not only through the balls dealt later.
        const std::uint32_t generator = KSRandState();
        if (coins) {
            // `ASSERT_` macros contain a plain `return;` and cannot be used in a lambda that
            // returns a string, so the failure is recorded and an empty board returned by hand.
            if (layer == nullptr) {
                ADD_FAILURE() << "the screen has no \"flying_coins\"";
                return {};
            }
            EXPECT_EQ(layer->children().size(), 3u) << "one effect for each lifted plate";
            std::vector<Ref<Fly>> flights;
            collectFlights(*layer, flights);
            const DisplayObject* icon = game->getChildByName("money_icon");
            if (flights.size() != 4u || icon == nullptr) {
                ADD_FAILURE() << flights.size()
                              << " flights (a coin for each single plate and two for the double one)";
                return {};
            }
            const KSPoint target =
                KSMakePoint(icon->absolutePosition().x + 16, icon->absolutePosition().y + 16);
            for (const Ref<Fly>& flight : flights) {
                EXPECT_EQ(flight->destination(), target) << "the middle of the coin icon";
            }
            // The first lifted plate is the one under (0, 0): its coin starts at the middle of that cell.
            if (board->cellAtX(0, 0) == nullptr) {
                ADD_FAILURE() << "no cell (0, 0)";
                return {};
            }
            const KSPoint cell = board->cellAtX(0, 0)->absolutePosition();
            EXPECT_EQ(flights[0]->source(), KSMakePoint(cell.x + CELL_W / 2, cell.y + CELL_H / 2));
            // Effects started in one frame arrive one after another: 0.07 s later each.
            EXPECT_FLOAT_EQ(flights[0]->flyTime(), 0.5f);
            // Effects start at 0.5, 0.57 and 0.64 s. The third carries the two coins of the double
            // plate, which take 0.1 and 0.2 s more than that: 0.74 and 0.84 s.
            EXPECT_FLOAT_EQ(flights[1]->flyTime(), 0.57f);
            EXPECT_FLOAT_EQ(flights[2]->flyTime(), 0.74f);
            EXPECT_FLOAT_EQ(flights[3]->flyTime(), 0.84f);
            // The icon lights up in the frame the first coin arrives, not before.
            EXPECT_EQ(landings(*layer), 0u);
            // Runs frame by frame until the first coin has left its parent, with two seconds as
            // the limit. Stopping in that very frame matters, because the second coin follows
            // after only 0.07 s.
            for (int i = 0; i < 120 && flights[0]->parent() != nullptr; ++i) {
                frames(1);
            }
            EXPECT_NE(flights[1]->parent(), nullptr) << "the second coin is still on its way";
            EXPECT_EQ(landings(*layer), 1u);
        }
        // 1.5 s is enough for the slowest coin, at 0.84 s, and for the glow of the icon that
        // follows it.
        frames(90);
        if (coins) {
            EXPECT_TRUE(layer->children().empty()) << "every coin has arrived and gone";
        }
        EXPECT_EQ(KSRandState(), generator) << "the coins take nothing from the game's generator";
        EXPECT_TRUE(move(4, 1, 3, 1));
        return dealt(*board);
    };
    const std::string with_coins = play(true);
    const std::string without = play(false);
    EXPECT_EQ(with_coins, without);
    // Guards the comparison above against passing for nothing: two empty strings, or two boards
    // with hardly a ball, would be equal too.
    EXPECT_GT(
        std::count_if(with_coins.begin(), with_coins.end(), [](char c) { return c >= '1' && c <= '7'; }), 1)
        << "new balls were dealt";
}
