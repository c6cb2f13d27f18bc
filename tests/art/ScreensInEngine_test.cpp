// The game screen's files as the engine runs them, from the built game root: the screen and its
// heads-up displays give the board and the screen every object they write, the screen's states move the
// display and the board but never reach into the board, each popup is closed by its button as a player
// closes it and ends through the game screen's operation, and every effect plays and removes itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Director.h"
#include "audio/Sound.h"
#include "core/KSObject.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "scene/AffineAnimation.h"
#include "scene/Scene.h"
#include "scene/State.h"
#include "text/Text.h"
#include "widgets/Button.h"
#include "widgets/Checkbox.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"

namespace {
constexpr float STEP = 1.0f / 60.0f;

// Stands in for the game screen: it offers the game screen's operations that the files call, records
// every call, and does what the game screen does to the popups (continue switches the screen back to
// "default"; restart and exit close the popup; the remove operations remove it).
class GameScreenStandIn : public Scene {
public:
    void init() override {
        Scene::init();
        for (const char* name : {"pause", "edit", "win", "lose", "lose_endless", "startMusic",
                                 "setFullscreen", "setWindow", "muteSound", "unmuteSound"}) {
            record(name, [] {});
        }
        record("continue", [this] { setState("default"); });
        record("restart", [this] { closePopup(); });
        record("exit", [this] { closePopup(); });
        record("closePopup", [this] { closePopup(); });
        for (const char* name : {"removePopup", "removeWinPopup", "removeLosePopup"}) {
            record(name, [this] { removePopup(); });
        }
        for (const char* name : {"setVolume:", "setMusicVolume:", "showTutorial:"}) {
            const std::string n = name;
            registerOperation(
                n, OperationWithArg([this, n](const HandlerArg& a) { calls.push_back(n + a.text); }));
        }
    }
    std::vector<std::string> calls;

private:
    void record(const std::string& name, std::function<void()> then) {
        registerOperation(name, Operation([this, name, then] {
                              calls.push_back(name);
                              then();
                          }));
    }
};

class ScreensInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shutdown();
        Director::setBaseDataPath(std::string(QM_STAGE_DIR) + "/");
        Director::setSize(KSMakeSize(1024, 768));
        // Nothing here reads pixels: the renderer only keeps its books, which is all the objects need.
        Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
    }
    void TearDown() override { Director::shutdown(); }

    static Ref<GameScreenStandIn> gameScreen() {
        auto scene = DisplayObject::make<GameScreenStandIn>();
        scene->loadFromFile("data/scenes/game.sg.xml");
        Director::setScene(scene);
        return scene;
    }
    // Loads a heads-up display into the screen's "hud", as the game screen does for a level.
    static void loadHud(Scene& scene, const std::string& file) {
        DisplayObject* hud = scene.getChildByName("hud");
        ASSERT_NE(hud, nullptr);
        hud->clear();
        hud->loadFromFile(file);
    }
    static void frames(DisplayObject& o, float seconds) {
        Director::render()->begin();
        for (float t = 0; t < seconds; t += STEP) {
            o.frame(STEP);
        }
        Director::render()->end();
    }
    // Presses and releases the left button over the middle of a named object, as a player clicks it.
    static void click(Scene& scene, const std::string& name) {
        DisplayObject* o = scene.getChildByName(name);
        ASSERT_NE(o, nullptr) << "no object " << name;
        const KSPoint corner = o->absolutePosition();
        const KSPoint at =
            KSMakePoint(corner.x + o->rect().size.width / 2, corner.y + o->rect().size.height / 2);
        scene.mouseMove(at);
        scene.buttonDown(msLeft, at);
        scene.buttonUp(msLeft, at);
    }
    template <class Kind> static void expectKind(Scene& scene, const std::string& name) {
        DisplayObject* o = scene.getChildByName(name);
        ASSERT_NE(o, nullptr) << "no object " << name;
        EXPECT_NE(dynamic_cast<Kind*>(o), nullptr) << name << " is not of the kind the game writes";
    }
    // The sound objects in a subtree (a sound removes itself once it has played).
    static int sounds(const DisplayObject* o) {
        if (o == nullptr) {
            return 0;
        }
        int n = dynamic_cast<const Sound*>(o) != nullptr ? 1 : 0;
        for (const auto& child : o->children()) {
            n += sounds(child.get());
        }
        return n;
    }
    static bool inside(const DisplayObject* o, const std::string& ancestor) {
        for (const DisplayObject* p = o; p != nullptr; p = p->parent()) {
            if (p->name() == ancestor) {
                return true;
            }
        }
        return false;
    }
};
} // namespace

TEST_F(ScreensInEngine, TheScreenAndItsDisplaysHoldEveryObjectTheGameWrites) {
    auto scene = gameScreen();
    for (const char* name : {"board", "hud", "background", "first_level_instructions", "noway"}) {
        EXPECT_NE(scene->getChildByName(name), nullptr) << name;
    }
    expectKind<Text>(*scene, "level_name");
    expectKind<Text>(*scene, "best_score");
    expectKind<Progress>(*scene, "loading_progress");
    ASSERT_NE(scene->getChildByName("noway"), nullptr);
    EXPECT_FALSE(scene->getChildByName("noway")->visible())
        << "the marker shows only over an unreachable cell";
    ASSERT_NE(scene->getChildByName("first_level_instructions"), nullptr);
    EXPECT_FALSE(scene->getChildByName("first_level_instructions")->visible())
        << "the screen shows it on the first level";

    loadHud(*scene, "data/partials/hud_puzzle.xml");
    for (const char* name : {"score", "time", "gold_time_value", "money", "level_name"}) {
        expectKind<Text>(*scene, name);
        EXPECT_TRUE(inside(scene->getChildByName(name), "hud")) << name << " must be the display's own";
    }
    expectKind<Progress>(*scene, "gold_time_progress");
    expectKind<Button>(*scene, "pause_button");

    loadHud(*scene, "data/partials/hud_endless.xml");
    for (const char* name : {"score", "time", "best_score"}) {
        expectKind<Text>(*scene, name);
        EXPECT_TRUE(inside(scene->getChildByName(name), "hud")) << name << " must be the display's own";
    }
    expectKind<Button>(*scene, "pause_button");
}

TEST_F(ScreensInEngine, ScreenStatesMoveTheDisplayButNeverReachIntoTheBoard) {
    auto scene = gameScreen();
    loadHud(*scene, "data/partials/hud_puzzle.xml");
    // A stand-in for a cell: a sprite switched to a state named like a screen state would lose its look.
    auto cell = DisplayObject::make();
    cell->addState(
        State::initWithRect(KSMakeRect(99, 99, 1, 1), "start", KSMakeColor(0xFFFFFFFFu), true, true),
        "start");
    ASSERT_NE(scene->getChildByName("board"), nullptr);
    scene->getChildByName("board")->addChild(cell);
    DisplayObject* instructions = scene->getChildByName("first_level_instructions");
    ASSERT_NE(instructions, nullptr);
    instructions->setVisible(true); // the screen shows the note on the first level

    scene->setState("default", 0);
    scene->setState("start", 0);
    ASSERT_NE(scene->getChildByName("hud"), nullptr);
    EXPECT_LT(scene->getChildByName("hud")->rect().origin.y, 0) << "the display waits above the screen";
    EXPECT_EQ(cell->stateName(), "default");
    EXPECT_EQ(cell->rect().origin, KSZeroPoint);

    scene->setState("default");
    frames(*scene, 1.0f);
    EXPECT_EQ(scene->getChildByName("hud")->rect().origin, KSZeroPoint);
    EXPECT_EQ(scene->getChildByName("board")->rect(), KSMakeRect(36, 216, 952, 504))
        << "where the board's cells belong";
    EXPECT_EQ(scene->getChildByName("board")->color().rep, 0xFFFFFFFFu);
    EXPECT_EQ(cell->stateName(), "default");
    EXPECT_TRUE(instructions->visible()) << "no screen state may hide or show the first level's note";

    scene->setState("win");
    frames(*scene, 1.0f);
    EXPECT_LT(scene->getChildByName("hud")->rect().origin.y, 0)
        << "the display clears away for the win popup";
    EXPECT_EQ(scene->getChildByName("board")->rect().origin, KSMakePoint(36, 216));
}

TEST_F(ScreensInEngine, EachPopupClosesThroughItsButtonAndEndsThroughTheGameScreen) {
    struct Case {
        std::string file;
        std::string button;
        std::vector<std::string> calls;
    };
    std::vector<Case> cases = {
        {"data/partials/game/pause.xml", "continue_button", {"continue", "closePopup", "removePopup"}},
        {"data/partials/game/pause.xml", "restart_button", {"restart", "removePopup"}},
        {"data/partials/game/pause.xml", "exit_button", {"exit", "removePopup"}},
        {"data/partials/game/win.xml", "win_close", {"closePopup", "removeWinPopup"}},
        {"data/partials/game/lose.xml", "lose_retry", {"closePopup", "removeLosePopup"}},
        {"data/partials/game/lose.xml", "lose_exit", {"exit", "removeLosePopup"}},
        {"data/partials/game/lose_endless.xml", "lose_endless_retry", {"closePopup", "removeLosePopup"}},
        {"data/partials/game/lose_endless.xml", "lose_endless_exit", {"exit", "removeLosePopup"}},
    };
    for (const char* tutorial :
         {"basics", "plates", "endless", "rocket", "remc", "ball_8", "ball_9", "ball_a", "ball_b"}) {
        cases.push_back({std::string("data/partials/tutorial/") + tutorial + ".xml",
                         "tutorial_close",
                         {"closePopup", "removePopup"}});
    }
    for (const Case& c : cases) {
        const std::string& file = c.file;
        SCOPED_TRACE(file + " " + c.button);
        auto scene = gameScreen();
        ASSERT_TRUE(scene->showPopup(file));
        frames(*scene, 0.8f); // the card drops in
        // The opening sound has played; the closing one waits for the closing.
        EXPECT_EQ(sounds(scene->currentPopup()), 1);
        click(*scene, c.button);
        frames(*scene, 0.1f);
        EXPECT_EQ(sounds(scene->currentPopup()), 0) << "the closing sound plays as the popup closes";
        frames(*scene, 1.0f); // and rises away
        EXPECT_EQ(scene->calls, c.calls);
        EXPECT_EQ(scene->currentPopup(), nullptr);
        Director::setScene(nullptr);
        KSDrainReleaseList();
    }
}

TEST_F(ScreensInEngine, PauseControlsReportToTheSettingsOperations) {
    auto scene = gameScreen();
    ASSERT_TRUE(scene->showPopup("data/partials/game/pause.xml"));
    frames(*scene, 0.8f);
    expectKind<Slider>(*scene, "sound_volume_value");
    expectKind<Slider>(*scene, "music_volume_value");
    expectKind<Checkbox>(*scene, "sound_mute");
    expectKind<Checkbox>(*scene, "fullscreen_checkbox");
    click(*scene, "sound_mute");
    click(*scene, "sound_mute");
    click(*scene, "fullscreen_checkbox");
    click(*scene, "fullscreen_checkbox");
    click(*scene, "sound_volume_value"); // pressed in its middle
    click(*scene, "music_volume_value");
    EXPECT_EQ(scene->calls,
              (std::vector<std::string>{"muteSound", "unmuteSound", "setFullscreen", "setWindow",
                                        "setVolume:0.500000", "setMusicVolume:0.500000"}));
}

namespace {
// How long each effect the board and the screen start plays at least, in seconds. Every one removes
// itself within MOST_SECONDS, so that nothing piles up on the board. The three started at the board's centre
// where nothing happens only sound (the ball's own sprite shows the move).
constexpr float MOST_SECONDS = 3.5f;
struct EffectCase {
    std::string name;
    float shortest;
};
std::vector<EffectCase> effectCases() {
    std::vector<EffectCase> out = {
        {"move_start", 0},
        {"move_end", 0},
        {"remove", 0},
        {"ball_score", 0.6f},
        {"unlock", 0.4f},
        {"remove_plate1", 0.4f},
        {"remove_plate2", 0.4f},
        {"remove_big", 0.8f},
        {"explode", 0.4f},
        {"explode_big", 0.8f},
        {"win", 1.5f},
        {"lose", 1.0f},
        {"achivements/5balls", 2.0f},
        {"coins_1", 0.6f},
        {"coins_10", 0.7f},
        {"coins_land", 0.35f},
    };
    for (int n = 1; n <= 5; ++n) {
        out.push_back({"remove_cascade" + std::to_string(n), 0.8f});
    }
    for (const char c : std::string("123456789abcdefghijk")) {
        out.push_back({std::string("remove_ball") + c, 0.25f});
    }
    return out;
}
} // namespace

TEST_F(ScreensInEngine, EveryEffectPlaysForAMomentAndRemovesItself) {
    auto scene = gameScreen();
    DisplayObject* holder = scene->getChildByName("board");
    ASSERT_NE(holder, nullptr);
    for (const EffectCase& c : effectCases()) {
        SCOPED_TRACE(c.name);
        const std::string file = "data/effects/" + c.name + ".xml";
        DisplayObject* effect = holder->startEffect(file, KSMakePoint(476, 252));
        ASSERT_NE(effect, nullptr) << "missing";
        float gone = -1;
        Director::render()->begin();
        for (float t = STEP; t < MOST_SECONDS + 1.0f && gone < 0; t += STEP) {
            holder->frame(STEP);
            if (holder->children().empty()) {
                gone = t;
            }
        }
        Director::render()->end();
        ASSERT_GE(gone, 0) << "still playing long after it should have ended";
        EXPECT_GE(gone, c.shortest);
        EXPECT_LE(gone, MOST_SECONDS);
        KSDrainReleaseList();
    }
}

TEST_F(ScreensInEngine, TheScoreEffectShowsThePointsTheBoardGivesIt) {
    auto scene = gameScreen();
    DisplayObject* holder = scene->getChildByName("board");
    ASSERT_NE(holder, nullptr);
    DisplayObject* effect = holder->startEffect("data/effects/ball_score.xml", KSMakePoint(100, 100));
    ASSERT_NE(effect, nullptr);
    effect->setText("40");
    // The text object inside has no text of its own, so it shows the effect's.
    std::vector<const DisplayObject*> todo = {effect};
    int texts = 0;
    while (!todo.empty()) {
        const DisplayObject* o = todo.back();
        todo.pop_back();
        if (dynamic_cast<const Text*>(o) != nullptr) {
            ++texts;
            ASSERT_NE(o->text(), nullptr);
            EXPECT_EQ(*o->text(), "40");
        }
        for (const auto& child : o->children()) {
            todo.push_back(child.get());
        }
    }
    EXPECT_EQ(texts, 1);
}
