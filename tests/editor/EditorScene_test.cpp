// The editor screen on its real screen file: its named objects and handlers, the options, probabilities
// and delays, the backgrounds, the level list, moving between levels, save and play, the way in from the
// game screen, and the bot run in the background.

#include "editor/EditorScene.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "EditorFixture.h"
#include "GameScene.h"
#include "app/Director.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "editor/BotReport.h"
#include "editor/EditorBoard.h"
#include "editor/EditorCell.h"
#include "game/Board.h"
#include "game/Cell.h"
#include "scene/EventHandler.h"

namespace {

// Gives null when the text does not parse, so a test that may meet a broken file checks the result
// before using it.
PlistDictionaryRef parse(const std::string& text) {
    std::optional<PlistValue> value = PropertyList::parse(text);
    return value ? value->asDictionary() : nullptr;
}

// Text that is not a property list with an array at its root gives an empty list, so a comparison
// with the expected names fails plainly.
std::vector<std::string> listIn(const std::string& text) {
    std::vector<std::string> names;
    std::optional<PlistValue> value = PropertyList::parse(text);
    if (value && value->asArray()) {
        for (const PlistValue& entry : *value->asArray()) {
            names.push_back(entry.stringValue());
        }
    }
    return names;
}

// Calls `f` on the object itself first and then goes down into its children, so the whole tree
// below the scene is covered.
void visit(DisplayObject& object, const std::function<void(DisplayObject&)>& f) {
    f(object);
    for (const Ref<DisplayObject>& child : object.children()) {
        visit(*child, f);
    }
}

// The events go straight to the director instead of through SDL's queue, so the key has been
// handled when this returns. The release is a copy of the press and therefore carries the same
// key.
void pressKey(SDLKey sym) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = sym;
    Director::handleEvent(down);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    Director::handleEvent(up);
}

} // namespace

// Starts from three levels with the same content, listed as a, b, c. A test can thus tell them
// apart by name and place alone, and a difference in content after a save comes from the editor.
class EditorSceneTest : public EditorTest {
protected:
    void SetUp() override {
        // The base must go first: it sets SIZE_X and SIZE_Y, from which `grid` takes the length of
        // its strings.
        EditorTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            write(levelFile(name), levelText(grid({{{1, 1}, '2'}}), grid({{{1, 1}, '3'}}), grid({})));
        }
        writeList({"a", "b", "c"});
    }

    // Runs frames until the bot has ended; the time limit only guards against a hang.
    void waitForBot() {
        // A steady clock keeps the limit independent of changes to the system time. The short
        // sleep leaves the processor to the bot, and the frame after it lets the editor go on
        // working while the bot plays.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (editor->bot().running() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            frames(1);
        }
        ASSERT_FALSE(editor->bot().running()) << "the bot never ended";
    }
};

TEST_F(EditorSceneTest, TheScreenFileHasEveryNamedObjectAndCallsOnlyTheEditorsOperations) {
    open("a");
    std::vector<std::string> names = {"board",         "background",     "levelname",  "levelidx",
                                      "plates_count",  "plates_detail",  "mode_txt",   "mode_marker",
                                      "mode_board",    "mode_locks",     "message",    "bot_button",
                                      "bot_status",    "bot_progress",   "bot_report", "background_name",
                                      "save_and_play", "previous_level", "next_level", "back_button"};
    // The option and ball names are built from the editor's own lists, so an option or ball type
    // added there without its objects in the screen file fails here. For type '1' the names are
    // prob_txt_1, delay_txt_1 and mode_ball_1.
    for (const std::string& option : EditorScene::intOptions()) {
        names.push_back(option + "_txt");
    }
    for (char c : EditorScene::BALL_TYPES) {
        for (const char* prefix : {"prob_txt_", "delay_txt_", "mode_ball_"}) {
            names.push_back(prefix + std::string(1, c));
        }
    }
    for (const std::string& name : names) {
        EXPECT_NE(editor->getChildByName(name), nullptr) << name;
    }
    // The count shows that the walk really met the buttons; without it, a screen with no handlers
    // would pass the check inside. The least number accepted is 100 + 12 + 10 = 122.
    int handlers = 0;
    visit(*editor, [&](DisplayObject& object) {
        if (const EventHandler* handler = object.handler("on_click")) {
            ++handlers;
            EXPECT_TRUE(editor->offersOperation(handler->selectorName()))
                << object.name() << " calls " << handler->selectorName();
        }
    });
    // 20 ball buttons with 4 more each, 6 options with 2 each, and the buttons of the strips.
    EXPECT_GE(handlers, 20 * 5 + 6 * 2 + 10);
    EXPECT_EQ(text("levelname"), "a");
    EXPECT_EQ(text("levelidx"), "0");
}

TEST_F(EditorSceneTest, OptionsChangeAsTextWithoutLimitsAndAreSavedAsText) {
    open("a");
    EXPECT_EQ(text("balls_txt"), "3");
    EXPECT_EQ(text("initial_balls_txt"), "4") << "a number of the file is shown as its text";
    EXPECT_EQ(text("rate_limit_txt"), "–") << "the level has no such option";
    // Four steps down from 3 pass through 2, 1 and 0 to -1, so the last click is the one that
    // would show a lower limit.
    for (int i = 0; i < 4; ++i) {
        clickOn("dec_balls");
    }
    EXPECT_EQ(text("balls_txt"), "-1") << "no lower limit";
    clickOn("inc_rate_limit");
    EXPECT_EQ(text("rate_limit_txt"), "1") << "a missing option starts at 0";
    ASSERT_TRUE(editor->save());
    const PlistDictionaryRef saved = parse(read(levelFile("a")));
    const PlistDictionary& options = *saved->get("options").asDictionary();
    // The expected values are strings, not numbers. `initial_balls` was never clicked and was an
    // integer in the file, so it shows that saving turns untouched options into text as well.
    EXPECT_EQ(options.get("balls"), PlistValue("-1"));
    EXPECT_EQ(options.get("rate_limit"), PlistValue("1"));
    EXPECT_EQ(options.get("initial_balls"), PlistValue("4")) << "every option is written as text";
}

TEST_F(EditorSceneTest, ProbabilitiesAndDelaysMoveInStepsAndNeverGoBelowZero) {
    // The level is replaced before `open`, because the editor takes its tables from the file when
    // it is initialised.
    write(levelFile("a"),
          levelText(grid({{{1, 1}, '2'}}), grid({}), grid({}),
                    "<key>probs</key><dict><key>1</key><real>0.05</real><key>2</key><real>0.3</real>"
                    "<key>3</key><real>9.95</real></dict>"
                    "<key>delays</key><dict><key>4</key><integer>2</integer></dict>"));
    open("a");
    struct Case {
        const char* click;
        int times;
        const char* shown_name;
        const char* shown;
    };
    // All cases run on one editor without reloading, and each uses a weight or delay of its own,
    // so none depends on the result of another.
    const Case cases[] = {
        {"dec_prob_1", 1, "prob_txt_1", "0.00"},  // 0.05 - 0.1 is held at 0
        {"dec_prob_2", 3, "prob_txt_2", "0.00"},  // three steps of 0.1 leave exactly 0
        {"inc_prob_3", 2, "prob_txt_3", "10.15"}, // no ceiling
        {"inc_prob_9", 1, "prob_txt_9", "0.10"},  // a type the table lacks starts at 0
        {"dec_delay_4", 3, "delay_txt_4", "0"},   // 2, 1, 0, and 0 again
        {"inc_delay_5", 2, "delay_txt_5", "2"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.times; ++i) {
            clickOn(c.click);
        }
        EXPECT_EQ(text(c.shown_name), c.shown) << c.click;
    }
    ASSERT_TRUE(editor->save());
    const PlistDictionaryRef saved = parse(read(levelFile("a")));
    const PlistDictionary& probs = *saved->get("probs").asDictionary();
    // The zeros are compared exactly. In doubles, 0.3 less 0.1 three times gives about -2.8e-17
    // rather than 0, which two decimals on screen would hide. For 10.15 the comparison allows the
    // usual rounding of a few last places.
    EXPECT_EQ(probs.get("1").doubleValue(), 0.0);
    EXPECT_EQ(probs.get("2").doubleValue(), 0.0) << "a weight shown as 0.00 is 0, so the type never comes";
    EXPECT_DOUBLE_EQ(probs.get("3").doubleValue(), 10.15);
    EXPECT_EQ(saved->get("delays").asDictionary()->get("4").intValue(), 0);
}

TEST_F(EditorSceneTest, BackgroundsAreSortedByNameAndTheSwitchStopsAtEitherEnd) {
    open("a");
    const std::vector<std::string> list = editor->backgrounds();
    // The steps below read `list[1]`, so fewer than two backgrounds must end the test here.
    ASSERT_GE(list.size(), 2u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    for (const std::string& name : list) {
        EXPECT_TRUE(KSFileExists(Director::getPath(std::string(EditorScene::BACKGROUNDS) + "/" + name)))
            << name;
    }
    // Looks the name up again on each call, since the switches between the checks change it.
    auto background = [&] {
        return editor->levelData()->get("options").asDictionary()->get("background").stringValue();
    };

    // A step far beyond the list reaches the first background wherever the level's own one stands
    // in the order, so the test does not depend on the names in the folder.
    editor->switchBg(-100);
    EXPECT_EQ(background(), list.front());
    clickOn("background_prev");
    EXPECT_EQ(background(), list.front()) << "no wrap-around at the first";
    clickOn("background_next");
    EXPECT_EQ(background(), list[1]);
    EXPECT_EQ(text("background_name"), list[1]);
    editor->switchBg(+100);
    clickOn("background_next");
    EXPECT_EQ(background(), list.back()) << "no wrap-around at the last";
    ASSERT_NE(editor->getChildByName("background"), nullptr);
    EXPECT_TRUE(editor->getChildByName("background")->hasChildren()) << "the background is shown";

    // A background that is not in the folder counts as the first.
    editor->levelData()->get("options").asDictionary()->set("background", PlistValue("gone.xml"));
    // The unknown name stands at index 0, so one step forward leads to `list[1]` and not to the
    // first background.
    editor->nextBg();
    EXPECT_EQ(background(), list[1]);
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(parse(read(levelFile("a")))->get("options").asDictionary()->get("background"),
              PlistValue(list[1]));
}

TEST_F(EditorSceneTest, MovingALevelTradesPlacesAndStopsAtBothEndsOfTheList) {
    // The raw text is kept, not the parsed names: a rewrite with the same order would still differ
    // from the one-line layout of `writeList`.
    const std::string list_text = read("data/levelset.xml");
    open("a");
    clickOn("move_level_up");
    EXPECT_EQ(read("data/levelset.xml"), list_text)
        << "the first level cannot move up: the list is not written";
    EXPECT_EQ(text("levelidx"), "0");

    clickOn("move_level_down");
    EXPECT_EQ(listIn(read("data/levelset.xml")), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(text("levelidx"), "1");
    // Level a is at index 1, and 1 + 5 is held to 2, the last index. It is taken out and put in
    // there, which gives b, c, a; trading places with the last level would have given the same
    // here, as they are neighbours.
    editor->moveLevel("+5");
    EXPECT_EQ(listIn(read("data/levelset.xml")), (std::vector<std::string>{"b", "c", "a"}))
        << "held to the end of the list; the others keep their order";
    EXPECT_EQ(text("levelidx"), "2");

    const std::string written = read("data/levelset.xml");
    clickOn("move_level_down");
    EXPECT_EQ(read("data/levelset.xml"), written) << "the last level cannot move down";
    EXPECT_EQ(text("levelidx"), "2");

    // A new editor is opened on a list without its level. It then has no index to move from, so
    // the request must leave the list as it is.
    writeList({"b", "c"});
    open("a");
    EXPECT_EQ(text("levelidx"), "not listed");
    editor->moveLevel("-1");
    EXPECT_EQ(listIn(read("data/levelset.xml")), (std::vector<std::string>{"b", "c"}));
}

TEST_F(EditorSceneTest, SwitchingLevelsSavesFirst) {
    open("a");
    // One click on an empty cell makes its map character '1'. Cell (4, 4) is character 4 * 17 + 4
    // = 72 of the string checked below.
    clickCell(4, 4, msLeft);
    clickOn("next_level");
    // The editor changes levels within the same scene, so `editor` remains the pointer to use
    // after the click.
    EXPECT_EQ(editor->levelName(), "b");
    EXPECT_EQ(text("levelname"), "b");
    EXPECT_EQ(text("levelidx"), "1");
    const PlistDictionaryRef left = parse(read(levelFile("a")));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->get("options").asDictionary()->get("map").stringValue()[4 * 17 + 4], '1');
    EXPECT_EQ(left->get("revision").intValue(), 1) << "the level left behind changed, so its revision rose";

    // From b at index 1 the first step reaches c at index 2 and the second is held there. The step
    // of -7 from 2 is then held at 0, which is a.
    editor->switchLevel("+1");
    editor->switchLevel("+1");
    EXPECT_EQ(editor->levelName(), "c") << "held at the end of the list";
    editor->switchLevel("-7");
    EXPECT_EQ(editor->levelName(), "a");
    EXPECT_EQ(parse(read(levelFile("b")))->get("revision").intValue(), 1)
        << "an untouched level is saved too; its options became text, which changed its file once";
}

TEST_F(EditorSceneTest, SaveAndPlayStartsAGameOfTheSavedLevel) {
    open("a");
    // The first click makes a cell without plates and the second gives it one plate, so the game
    // must show exactly 1 there. A single click would not tell a plate from a bare cell.
    clickCell(2, 3, msLeft);
    clickCell(2, 3, msLeft);
    clickOn("save_and_play");
    // The scene has already changed when the click returns. From here the test uses `game` and no
    // longer touches `editor`.
    auto* game = dynamic_cast<GameScene*>(Director::currentScene());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->levelName(), "a");
    ASSERT_NE(game->board()->cellAtX(2, 3), nullptr) << "the game plays the level as saved";
    EXPECT_EQ(game->board()->cellAtX(2, 3)->plates(), 1);
    // Two frames let the new game run its updates, so that a level which loads but cannot be
    // played would show up.
    frames(2);
}

TEST_F(EditorSceneTest, ALevelThatCannotBeWrittenKeepsTheEditorWhereItIs) {
    // A folder where the level file should be: nothing can replace it.
    std::filesystem::create_directories(root.file(levelFile("d")));
    // Level d is second in the list, so "previous_level" has somewhere to go and the failed save
    // is what holds the editor back.
    writeList({"a", "d"});
    open("d");
    clickCell(1, 1, msLeft);
    clickOn("save_and_play");
    // Compares the scene pointers: it must be the same editor, not a new one opened on the same
    // level.
    EXPECT_EQ(Director::currentScene(), editor) << "no game of a level that was not saved";
    EXPECT_NE(text("message").find("Not saved"), std::string::npos) << text("message");
    clickOn("previous_level");
    EXPECT_EQ(editor->levelName(), "d");
    // Zero plates is what a single click leaves, so the cell made before both failed saves still
    // exists.
    EXPECT_EQ(cell(1, 1).plates(), 0) << "the edit is still on the board";
    EXPECT_TRUE(std::filesystem::is_directory(root.file(levelFile("d"))));
}

TEST_F(EditorSceneTest, F4InDevelopmentModeOpensTheEditorOnTheLevelBeingPlayed) {
    // `open` is not used here, so `editor` stays null and the scene has to be taken from the
    // director after each change.
    BaseScene::loadGameWithLevel("b");
    frames(1);
    pressKey(SDLK_F4);
    frames(1);
    EXPECT_NE(dynamic_cast<GameScene*>(Director::currentScene()), nullptr) << "F4 needs development mode";

    // Development mode is a setting of the director, not of a scene, so it still holds for the
    // second game below; TearDown turns it off.
    Director::setDevMode(true);
    pressKey(SDLK_F4);
    frames(1);
    auto* opened = dynamic_cast<EditorScene*>(Director::currentScene());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->levelName(), "b");

    BaseScene::loadGameWithLevel("c");
    frames(1);
    // Runs the operation directly, without a key or a frame, so the editor must be on screen as
    // soon as the call returns.
    ASSERT_TRUE(Director::currentScene()->callOperation("edit"));
    opened = dynamic_cast<EditorScene*>(Director::currentScene());
    ASSERT_NE(opened, nullptr) << "the screen's \"edit\" opens it too";
    EXPECT_EQ(opened->levelName(), "c");
}

TEST_F(EditorSceneTest, TheBotPlaysTheLevelInTheBackgroundAndItsReportIsShown) {
    // The level is copied into the temporary root because the report is written beside the level
    // file, which would otherwise be in the source tree.
    write(levelFile("sure"),
          KSReadFile(std::string(QM_FIXTURES_DIR) + "/levels/bot_sure_win.plist.xml").value_or(""));
    open("sure");
    EXPECT_EQ(text("bot_report"), "No bot report for this level yet");
    clickOn("bot_button");
    ASSERT_TRUE(editor->bot().running()) << text("message");
    waitForBot();
    EXPECT_EQ(editor->bot().status(), BotRunner::Status::Finished) << editor->bot().error();
    EXPECT_EQ(editor->bot().gamesDone(), EditorScene::BOT_GAMES) << "every game was counted as it ended";
    const std::string shown = text("bot_report");
    // `rfind` with position 0 can match at the start alone, so this checks the beginning of the
    // text and leaves what follows open.
    EXPECT_EQ(shown.rfind("Bot, 100 games: Won 100 of 100 (100 %), a win takes 2 moves", 0), 0u) << shown;
    EXPECT_TRUE(KSFileExists(root.file("data/levels/sure.bot.json")))
        << "the report is kept beside the level";

    // Opened again, the editor shows the last report; once the level is newer, it says so.
    open("sure");
    EXPECT_EQ(text("bot_report"), shown);
    // The level's time is set to ten seconds after the report's. This needs no waiting and stays
    // clear of file systems that keep coarse times.
    const auto report_time = std::filesystem::last_write_time(root.file("data/levels/sure.bot.json"));
    std::filesystem::last_write_time(root.file(levelFile("sure")), report_time + std::chrono::seconds(10));
    open("sure");
    EXPECT_EQ(text("bot_report"), shown + " (older than the level)");
}

TEST_F(EditorSceneTest, ABotThatCannotStartOrIsLeftRunningLeavesNothingBehind) {
    open("a");
    // The program is shared by all runners, so the wrong path reaches the editor's runner that
    // already exists. SetUp sets it again for the next test.
    BotRunner::setProgram(root.file("no-such-program"));
    clickOn("bot_button");
    EXPECT_FALSE(editor->bot().running());
    EXPECT_NE(text("message").find("The bot did not start"), std::string::npos) << text("message");

    // A long run stopped halfway: the child is gone (reaped), and a new run can start.
    BotRunner::setProgram(QM_SIM_PROGRAM);
    write(levelFile("lost"),
          KSReadFile(std::string(QM_FIXTURES_DIR) + "/levels/bot_no_win.plist.xml").value_or(""));
    BotRunner runner;
    // The number of games is far larger than could be played before the stop a few lines on, so
    // the run is cut short and does not finish by itself.
    ASSERT_TRUE(runner.start(root.file(levelFile("lost")), 100000)) << runner.error();
    // The process number is taken while the bot runs, since the test needs it after `stop` to ask
    // the system about that child.
    const pid_t child = runner.processId();
    ASSERT_GT(child, 0);
    runner.poll();
    runner.stop();
    EXPECT_EQ(runner.status(), BotRunner::Status::Idle);
    // Cleared so that an old error cannot pass for the new one. `waitpid` with WNOHANG gives 0 for
    // a child still running and its number for one that ended but was not reaped; -1 with ECHILD
    // means that this process has no such child any more.
    errno = 0;
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "the process has ended and was reaped";
    EXPECT_FALSE(KSFileExists(root.file("data/levels/lost.bot.json"))) << "a stopped run writes no report";
    ASSERT_TRUE(runner.start(root.file(levelFile("lost")), 1)) << runner.error();
}
