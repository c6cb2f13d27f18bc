// The start-up screens and the main menu as the engine runs them, from the built game root: the menu
// holds every object the game writes, its buttons lead a player to every page and back, its popups and
// panels close through their buttons, an earned badge stays earned while the player moves between pages,
// the loading table matches what the screens create, and the splash's steps take their time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/Director.h"
#include "app/DirectorResources.h"
#include "core/KSObject.h"
#include "core/PropertyList.h"
#include "effects/Boid.h"
#include "effects/Boids.h"
#include "effects/ParticleSystem.h"
#include "render/Render.h"
#include "scene/AffineAnimation.h"
#include "scene/Scene.h"
#include "text/Text.h"
#include "widgets/Button.h"
#include "widgets/Checkbox.h"
#include "widgets/ItemList.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/TextInput.h"

namespace {
// Drives the menu, the loading screen and the splash through the Director with an offscreen
// window, using injected mouse events and hand-made frame steps instead of a clock. A test
// typically builds a scene with menu(), clicks objects by name, lets frames() play out the fades,
// and then reads visibility, state names and the operations that MenuStandIn wrote to its log.
// Scene time advances only through frame(), so a check placed before the frames sees the moment
// right after the input. The Director is static state shared by the tests, so the fixture shuts it
// down on both sides of each one.
constexpr float STEP = 1.0f / 60.0f;
// Also serves as the key into data/scene_sizes.xml in the loading table test, so the spelling here
// must match the entry there and not just the file on disk.
constexpr const char* MENU = "data/scenes/main_menu.sg.xml";
// The order matters: shownPages() reports names in this order. Each name must exist in the menu
// file, because shownPages() dereferences the lookup without a check.
const char* const PAGES[] = {"page_start", "page_add_first_user", "page_add_user", "page_users",
                             "page_map",   "page_achivements",    "page_credits",  "page_building"};

// Stands in for the main menu: it records every operation the files call and does what the menu does
// with the pages and panels (credits and the house are pages; the settings and leave panels open with
// the popup animation; deleting closes the popup).
class MenuStandIn : public Scene {
public:
    // Scene::init() runs first, then the handlers are registered. The operations of the first loop
    // are only logged and have no effect, so the scene stays alive after "startGame" or "exit" and
    // a test can go on clicking. Operations not listed here, such as a plain state change, leave
    // no trace in the log.
    void init() override {
        Scene::init();
        for (const char* name : {"addFirstUser", "addUser", "startGame", "lightClassicGame", "exit",
                                 "setFullscreen", "setWindow", "muteSound", "unmuteSound"}) {
            record(name, [] {});
        }
        record("showAddUser", [this] { setState("add_user"); });
        record("cancelAddUser", [this] { setState("users"); });
        // The object that carries the roll is reset before its page is shown, so the reset belongs
        // to every visit and not just the first.
        record("showCredits", [this] {
            getChildByName("credits")->reset();
            setState("credits");
        });
        record("switchToBuilding", [this] { setState("building"); });
        record("settings_popup", [this] { openPanel("settings_popup"); });
        record("exit_popup", [this] { openPanel("exit_popup"); });
        record("exit_popup_back", [this] { getChildByName("exit_popup")->setVisible(false); });
        // The closing is split in two: this starts it, and "removePopup" is called later by the
        // popup itself when its closing state ends. A test therefore sees both names in the log,
        // the second only after enough frames.
        record("closePopup", [this] { closePopup(); });
        record("deleteSelectedUser", [this] { closePopup(); });
        record("removePopup", [this] { removePopup(); });
        // These take an argument, and the log entry is the registered name with the argument's
        // text appended: "setLevel:" called with "0" is stored as "setLevel:0". The name is copied
        // into a string so that the lambda owns it.
        for (const char* name : {"setVolume:", "setMusicVolume:", "setLevel:", "selectUser:"}) {
            const std::string n = name;
            registerOperation(
                n, OperationWithArg([this, n](const HandlerArg& a) { calls.push_back(n + a.text); }));
        }
    }
    // Grows in call order over the life of one scene and is never cleared, so an expected list
    // must cover everything clicked since menu() was called.
    std::vector<std::string> calls;

private:
    // Logs the name before running the effect, so if the effect triggers another recorded
    // operation, the outer one still comes first in the log.
    void record(const std::string& name, std::function<void()> then) {
        registerOperation(name, Operation([this, name, then] {
                              calls.push_back(name);
                              then();
                          }));
    }
    // Makes the panel visible before giving it a newly loaded animation, so each opening plays
    // from its own copy. The lookup is not checked: the panel must exist in the menu file.
    void openPanel(const std::string& name) {
        DisplayObject* panel = getChildByName(name);
        panel->setVisible(true);
        panel->setAnimation(
            AffineAnimation::affineAnimationFromFile(Director::getPath("data/animations/popup.anim.xml")));
    }
};

class MenuInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from a Director that holds nothing from an earlier test in the same process. The
        // data path, with its trailing slash, and the size are set before the window opens. The
        // 1024 by 768 size is also what click() and the on-screen bounds of the bird check rely
        // on.
        Director::shutdown();
        Director::setBaseDataPath(std::string(QM_STAGE_DIR) + "/");
        Director::setSize(KSMakeSize(1024, 768));
        Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
    }
    void TearDown() override { Director::shutdown(); }

    // Each call gives a new scene with an empty log. The scene is loaded before the Director
    // receives it, and the caller's Ref keeps it alive even after the Director lets go.
    static Ref<MenuStandIn> menu() {
        auto scene = DisplayObject::make<MenuStandIn>();
        scene->loadFromFile(MENU);
        Director::setScene(scene);
        return scene;
    }
    // Steps just the given object, by enough frames to cover the requested time: 0.5 seconds is
    // about 30 steps. One render begin and end pair encloses the whole run, so no test may call
    // this between its own begin() and end().
    static void frames(DisplayObject& o, float seconds) {
        Director::render()->begin();
        for (float t = 0; t < seconds; t += STEP) {
            o.frame(STEP);
        }
        Director::render()->end();
    }
    // Gives the centre in scene coordinates, taking the absolute position as the top left corner:
    // a 40 by 20 object at (100, 200) gives (120, 210). A missing name is reported as a failure
    // and yields the zero point, because ASSERT macros cannot be used in a function that returns a
    // value.
    static KSPoint middle(Scene& scene, const std::string& name) {
        DisplayObject* o = scene.getChildByName(name);
        EXPECT_NE(o, nullptr) << "no object " << name;
        if (o == nullptr) {
            return KSZeroPoint;
        }
        const KSPoint corner = o->absolutePosition();
        return KSMakePoint(corner.x + o->rect().size.width / 2, corner.y + o->rect().size.height / 2);
    }
    // Moves the pointer away and back, then presses and releases the left button over a named object, as
    // a player clicks it.
    static void click(Scene& scene, const std::string& name) {
        // The centre is looked up anew on each click, since objects may have moved. The detour to
        // the far corner makes the pointer enter the object again, which matters when the same
        // checkbox is clicked twice in a row. No frame is run here, so whatever a handler does
        // immediately can be checked directly afterwards.
        const KSPoint at = middle(scene, name);
        scene.mouseMove(KSMakePoint(1023, 767));
        scene.mouseMove(at);
        scene.buttonDown(msLeft, at);
        scene.buttonUp(msLeft, at);
    }
    // Returns null both for a missing object and for one of another class, after recording a
    // failure that does not stop the test. Callers that go on to use the pointer have to check it
    // themselves.
    template <class Kind> static Kind* expectKind(Scene& scene, const std::string& name) {
        auto* o = dynamic_cast<Kind*>(scene.getChildByName(name));
        EXPECT_NE(o, nullptr) << name << " is missing or not of the kind the game writes";
        return o;
    }
    // The page containers shown now.
    static std::vector<std::string> shownPages(Scene& scene) {
        // Because the result is compared as a whole list, a test expecting one page also proves
        // that the others are hidden, and a fade still in progress shows up as two entries.
        std::vector<std::string> out;
        for (const char* page : PAGES) {
            if (scene.getChildByName(page)->visible()) {
                out.push_back(page);
            }
        }
        return out;
    }
};
} // namespace

TEST_F(MenuInEngine, TheMenuHoldsEveryObjectTheGameWrites) {
    auto scene = menu();
    expectKind<ItemList>(*scene, "userlist");
    for (const char* name : {"add_user_button", "challenge_button", "start_game_button"}) {
        expectKind<Button>(*scene, name);
    }
    for (const char* name : {"first_username_input", "username_input"}) {
        if (auto* input = expectKind<TextInput>(*scene, name)) {
            EXPECT_GE(input->limit(), 12u) << name << " must take a whole name";
            EXPECT_NE(input->getChildByName("cursor"), nullptr) << name;
        }
    }
    for (const char* name :
         {"welcome_text", "best_endless_score", "level_name", "best_time", "current_level"}) {
        expectKind<Text>(*scene, name);
    }
    for (const char* name : {"fullscreen_checkbox", "sound_mute"}) {
        expectKind<Checkbox>(*scene, name);
    }
    for (const char* name : {"sound_volume_value", "sound_volume_value2", "music_volume_value"}) {
        expectKind<Slider>(*scene, name);
    }
    // These must exist but start invisible; the ASSERT guards the dereference that follows.
    for (const char* name : {"settings_popup", "exit_popup", "first_item_hint"}) {
        ASSERT_NE(scene->getChildByName(name), nullptr) << name;
        ASSERT_NE(scene->getChildByName(name), nullptr);
        EXPECT_FALSE(scene->getChildByName(name)->visible()) << name << " waits hidden";
    }
    ASSERT_NE(scene->getChildByName("achivements"), nullptr);
    ASSERT_NE(scene->getChildByName("credits"), nullptr);
    ASSERT_NE(scene->getChildByName("credits"), nullptr);
    EXPECT_NE(scene->getChildByName("credits")->animation(), nullptr) << "the roll";

    // The hint belongs to the container around the challenge button and not to the button, so it
    // can still show while the button is disabled.
    DisplayObject* container = scene->getChildByName("challenge_button_container");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(container->tooltip(), nullptr);
    EXPECT_NE(container->tooltip()->getFirstChild(), nullptr) << "the locked hint";

    // One button per level, with the selection ring and the medals hidden.
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        auto* button = expectKind<Button>(*scene, "lb" + std::to_string(i));
        ASSERT_NE(button, nullptr);
        DisplayObject* selection = button->getChildByName("level_selection");
        DisplayObject* look = button->getChildByName("default");
        ASSERT_NE(selection, nullptr);
        ASSERT_NE(look, nullptr);
        EXPECT_FALSE(selection->visible());
        for (const char* medal : {"gold", "silver"}) {
            ASSERT_NE(look->getChildByName(medal), nullptr) << medal;
            ASSERT_NE(look->getChildByName(medal), nullptr);
            EXPECT_FALSE(look->getChildByName(medal)->visible()) << medal;
        }
    }
    EXPECT_EQ(scene->getChildByName("lb60"), nullptr);
}

TEST_F(MenuInEngine, ButtonsLeadToEveryPageAndBack) {
    struct Case {
        std::string button; // on the start page
        std::string page;   // the page it opens
        std::string state;  // the scene's state then
        std::string back;   // the button that returns
    };
    const std::vector<Case> cases = {
        {"play_button", "page_map", "map", "map_back_button"},
        {"players_button", "page_users", "users", "users_back_button"},
        {"achievements_button", "page_achivements", "achivements", "achievements_back_button"},
        {"credits_button", "page_credits", "credits", "credits_back_button"},
        {"house_button", "page_building", "building", "building_back_button"},
    };
    auto scene = menu();
    EXPECT_EQ(shownPages(*scene), std::vector<std::string>{"page_start"});
    // Each round needs the previous one to have returned to the start page, since the button it
    // clicks lives there. One menu is used throughout, so state left behind by one page would show
    // up in the next round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        click(*scene, c.button);
        // The pages that stay hidden change state at once: a timed switch would have them drawn all along.
        for (const char* page : PAGES) {
            if (page != c.page && std::string(page) != "page_start") {
                ASSERT_NE(scene->getChildByName(page), nullptr);
                EXPECT_FALSE(scene->getChildByName(page)->hasAction()) << page;
            }
        }
        // The logo and the challenge container are shared between pages, so they may well be
        // fading here. Only the combination of being invisible and still having an action is
        // refused.
        for (const char* shared : {"menu_logo", "challenge_button_container"}) {
            DisplayObject* o = scene->getChildByName(shared);
            ASSERT_NE(o, nullptr);
            EXPECT_FALSE(!o->visible() && o->hasAction()) << shared << " is drawn while hidden";
        }
        // Long enough for the switch to finish. The colour check below needs full white with full
        // alpha, so a fade longer than 0.8 seconds would fail it.
        frames(*scene, 0.8f);
        EXPECT_EQ(scene->stateName(), c.state);
        EXPECT_EQ(shownPages(*scene), std::vector<std::string>{c.page});
        ASSERT_NE(scene->getChildByName(c.page), nullptr);
        EXPECT_EQ(scene->getChildByName(c.page)->color().rep, 0xFFFFFFFFu) << "fully faded in";
        ASSERT_NE(scene->getChildByName("menu_logo"), nullptr);
        // Of the five pages visited here, just the users page keeps the logo and just the map
        // shows the challenge button.
        EXPECT_EQ(scene->getChildByName("menu_logo")->visible(), c.state == "users");
        ASSERT_NE(scene->getChildByName("challenge_button_container"), nullptr);
        EXPECT_EQ(scene->getChildByName("challenge_button_container")->visible(), c.state == "map");
        click(*scene, c.back);
        frames(*scene, 0.8f);
        EXPECT_EQ(scene->stateName(), "default");
        EXPECT_EQ(shownPages(*scene), std::vector<std::string>{"page_start"});
    }
    // The players' own pages.
    click(*scene, "players_button");
    frames(*scene, 0.8f);
    click(*scene, "add_user_button");
    frames(*scene, 0.8f);
    EXPECT_EQ(shownPages(*scene), std::vector<std::string>{"page_add_user"});
    click(*scene, "add_user_cancel");
    frames(*scene, 0.8f);
    EXPECT_EQ(shownPages(*scene), std::vector<std::string>{"page_users"});
    // Set directly instead of through a button, so this step adds nothing to the log.
    scene->setState("add_first_user");
    frames(*scene, 0.8f);
    EXPECT_EQ(shownPages(*scene), std::vector<std::string>{"page_add_first_user"});
    EXPECT_TRUE(scene->getChildByName("menu_logo")->visible());
    // Of the clicks above, only four reach a recorded operation. The play, players and
    // achievements buttons and the back buttons change pages without one, so a new entry here
    // means that a button's wiring has changed.
    EXPECT_EQ(scene->calls,
              (std::vector<std::string>{"showCredits", "switchToBuilding", "showAddUser", "cancelAddUser"}));
}

TEST_F(MenuInEngine, LevelButtonsAndTheStartButtonCallTheMap) {
    auto scene = menu();
    click(*scene, "play_button");
    frames(*scene, 0.8f);
    // First and last level, plus the step from one digit to two, where a cut or mismatched number
    // would show.
    for (const char* level : {"lb0", "lb9", "lb10", "lb59"}) {
        click(*scene, level);
    }
    click(*scene, "start_game_button");
    click(*scene, "challenge_button");
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"setLevel:0", "setLevel:9", "setLevel:10",
                                                      "setLevel:59", "startGame", "lightClassicGame"}));
    // While the challenge is locked, its hint shows over the button's place.
    ASSERT_NE(scene->getChildByName("challenge_button"), nullptr);
    // Disabling the button stands for the locked challenge. The pointer first goes to the corner
    // so that moving onto the container counts as entering it, and the tooltip is expected at
    // once, without any frames.
    scene->getChildByName("challenge_button")->setEnabled(false);
    scene->mouseMove(KSMakePoint(0, 0));
    scene->mouseMove(middle(*scene, "challenge_button_container"));
    ASSERT_NE(scene->getChildByName("challenge_button_container"), nullptr);
    EXPECT_EQ(scene->currentTooltip(), scene->getChildByName("challenge_button_container")->tooltip());
}

TEST_F(MenuInEngine, PopupsAndPanelsCloseThroughTheirButtons) {
    struct Case {
        std::string file;
        std::string button;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"data/partials/main/user_exists_popup.xml", "user_exists_ok", {"closePopup", "removePopup"}},
        {"data/partials/main/all_levels_popup.xml", "all_levels_ok", {"closePopup", "removePopup"}},
        {"data/partials/main/delete_user_popup.xml", "delete_user_keep", {"closePopup", "removePopup"}},
        {"data/partials/main/delete_user_popup.xml",
         "delete_user_confirm",
         {"deleteSelectedUser", "removePopup"}},
    };
    // Each case gets a fresh menu, so its log holds only that popup's calls. The first wait lets
    // the opening finish before the click; the second lets the closing state run to its end, which
    // is what triggers "removePopup" and leaves no current popup.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.button);
        auto scene = menu();
        ASSERT_TRUE(scene->showPopup(c.file));
        frames(*scene, 0.6f);
        click(*scene, c.button);
        frames(*scene, 0.6f);
        EXPECT_EQ(scene->calls, c.calls);
        EXPECT_EQ(scene->currentPopup(), nullptr);
        // The Director drops this scene and pending releases are drained before the next menu is
        // built, so two menus are not active at the same time.
        Director::setScene(nullptr);
        KSDrainReleaseList();
    }

    // The delete button on the players' page opens its confirmation.
    auto scene = menu();
    click(*scene, "players_button");
    frames(*scene, 0.8f);
    click(*scene, "delete_user_button");
    EXPECT_EQ(scene->currentPopupFile(), "data/partials/main/delete_user_popup.xml");
    Director::setScene(nullptr);
    KSDrainReleaseList();

    // The leave panel: "stay" hides it again, "leave" ends the game.
    scene = menu();
    // Goes through the panel twice to show that it can be opened again after "stay". Staying hides
    // it immediately, hence no frames before that check, while each opening gets half a second
    // before its buttons are clicked.
    click(*scene, "exit_button");
    frames(*scene, 0.5f);
    ASSERT_NE(scene->getChildByName("exit_popup"), nullptr);
    EXPECT_TRUE(scene->getChildByName("exit_popup")->visible());
    click(*scene, "exit_stay_button");
    EXPECT_FALSE(scene->getChildByName("exit_popup")->visible());
    click(*scene, "exit_button");
    frames(*scene, 0.5f);
    click(*scene, "exit_leave_button");
    EXPECT_EQ(scene->calls,
              (std::vector<std::string>{"exit_popup", "exit_popup_back", "exit_popup", "exit"}));
}

TEST_F(MenuInEngine, SettingsControlsReportToTheSettingsOperations) {
    auto scene = menu();
    click(*scene, "settings_button");
    frames(*scene, 0.5f);
    ASSERT_TRUE(scene->getChildByName("settings_popup")->visible());
    // Two clicks on a checkbox check it and then uncheck it, so each pair logs both operations:
    // "setFullscreen" then "setWindow", "muteSound" then "unmuteSound".
    click(*scene, "fullscreen_checkbox");
    click(*scene, "fullscreen_checkbox");
    click(*scene, "sound_mute");
    click(*scene, "sound_mute");
    // Each slider pressed at its middle reports half volume.
    for (const char* slider : {"sound_volume_value", "music_volume_value", "sound_volume_value2"}) {
        const KSPoint at = middle(*scene, slider);
        scene->mouseMove(at);
        scene->buttonDown(msLeft, at);
        scene->buttonUp(msLeft, at);
        if (std::string(slider) == "music_volume_value") {
            click(*scene, "settings_done_button");
            ASSERT_NE(scene->getChildByName("settings_popup"), nullptr);
            EXPECT_FALSE(scene->getChildByName("settings_popup")->visible()) << "done closes the panel";
        }
    }
    // The slider's value arrives as text with six decimals, so the comparison is exact: the press
    // must land precisely on the middle to give 0.500000.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"settings_popup", "setFullscreen", "setWindow",
                                                      "muteSound", "unmuteSound", "setVolume:0.500000",
                                                      "setMusicVolume:0.500000", "setVolume:0.500000"}));
}

TEST_F(MenuInEngine, AnEarnedBadgeStaysEarnedWhileThePlayerMovesBetweenPages) {
    auto scene = menu();
    DisplayObject* achievements = scene->getChildByName("achivements");
    ASSERT_NE(achievements, nullptr);
    // The badge is looked up only after this reload, so that the pointer refers to an object of
    // the newly loaded content.
    achievements->loadFromFile("data/partials/main/achivements.xml"); // as the menu does for each player
    DisplayObject* badge = scene->getChildByName("ach_5balls");
    ASSERT_NE(badge, nullptr) << "the badge of the achievement the game awards";
    ASSERT_NE(scene->getChildByName("badge_locked"), nullptr);
    EXPECT_TRUE(scene->getChildByName("badge_locked")->visible());
    ASSERT_NE(scene->getChildByName("badge_earned"), nullptr);
    EXPECT_FALSE(scene->getChildByName("badge_earned")->visible());

    badge->setState("achivement_available");
    scene->setState("achivements");
    frames(*scene, 1.0f);
    EXPECT_FALSE(scene->getChildByName("badge_locked")->visible());
    EXPECT_TRUE(scene->getChildByName("badge_earned")->visible());
    EXPECT_EQ(scene->getChildByName("badge_earned")->color().rep, 0xFFFFFFFFu);

    // Passes through "default" on purpose: if the scene's switch carried over to the badge, that
    // name would be the likely one to turn it back to its locked look. Both the badge's state name
    // and what is visible are checked at the end.
    for (const char* state : {"default", "map", "achivements"}) {
        scene->setState(state);
        frames(*scene, 1.0f);
    }
    EXPECT_EQ(badge->stateName(), "achivement_available");
    EXPECT_TRUE(scene->getChildByName("badge_earned")->visible());
    EXPECT_FALSE(scene->getChildByName("badge_locked")->visible());
}

TEST_F(MenuInEngine, TheLoadingTableMatchesWhatTheScreensCreate) {
    // The bar moves evenly when the remembered count is the screen's count of objects plus one; a count
    // far off makes it jump at the end or creep for the last part of the load.
    PlistDictionaryRef table =
        PropertyList::readDictionary(std::string(QM_STAGE_DIR) + "/data/scene_sizes.xml");
    ASSERT_TRUE(table);
    for (const char* file : {MENU, "data/scenes/game.sg.xml"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(table->contains(file));
        auto loading = DisplayObject::make<Scene>();
        loading->loadFromFile("data/scenes/logo.sg.xml");
        ASSERT_NE(dynamic_cast<Progress*>(loading->getChildByName("loading_progress")), nullptr);
        // The load below is given only the bar's name, so the screen that contains the bar has to
        // be the Director's scene by then.
        Director::setScene(loading);
        // Emptied so that the number read back was counted by this very load and not remembered
        // from an earlier one.
        Director::progress().sceneSizes().clear();
        // The loaded scene is a temporary and is dropped at once; only the count it leaves behind
        // and the movement of the bar are of interest.
        DisplayObject::make<Scene>()->loadFromFile(file, "loading_progress");
        const std::int64_t counted = Director::progress().sceneSizes().get(file).intValue();
        const std::int64_t remembered = table->get(file).intValue();
        // The tolerance is a twentieth of the count, by integer division, plus one: with 400
        // counted, entries from 379 to 421 pass. The extra one keeps a little slack for scenes
        // with fewer than 20.
        EXPECT_LE(std::abs(remembered - counted), counted / 20 + 1)
            << "data/scene_sizes.xml remembers " << remembered << " for " << file << "; it creates "
            << counted - 1 << " objects, so the entry should be " << counted;
        EXPECT_FLOAT_EQ(dynamic_cast<Progress*>(loading->getChildByName("loading_progress"))->value(), 1.0f);
        Director::setScene(nullptr);
        KSDrainReleaseList();
    }
}

namespace {
// Records when its state switches end, as the splash screen moves on from them.
class SplashStandIn : public Scene {
public:
    // Logs the finished state before starting the next, so the entries stand in the order in which
    // the steps ended. The chain runs from "visible" through "visible2" to "default", where it
    // stops.
    void stateSwitchComplete() override {
        Scene::stateSwitchComplete();
        ends.push_back(stateName());
        if (stateName() == "visible") {
            setState("visible2");
        } else if (stateName() == "visible2") {
            setState("default");
        }
    }
    std::vector<std::string> ends;
};
} // namespace

TEST_F(MenuInEngine, TheSplashStepsTakeTheirTimeAndASkipEndsItAtOnce) {
    // Every object with states ends the step it takes part in: one object alone must time the splash.
    auto measure = [this](float skip_at) {
        auto splash = DisplayObject::make<SplashStandIn>();
        splash->loadFromFile("data/scenes/splash.sg.xml");
        Director::setScene(splash);
        std::vector<float> times;
        float t = 0;
        Director::render()->begin();
        splash->frame(STEP);
        splash->setState("visible");
        // The ten second limit ends the loop if "default" is never reached, so a broken splash
        // fails the comparison below instead of hanging.
        while (t < 10 && (splash->ends.empty() || splash->ends.back() != "default")) {
            const std::size_t before = splash->ends.size();
            // True for exactly one step, the one that crosses skip_at. The switch comes before
            // that step's frame, so with skip_at at 1.0 the closing fade starts at about one
            // second.
            if (skip_at > 0 && t < skip_at && t + STEP >= skip_at) {
                splash->setState("default");
            }
            splash->frame(STEP);
            t += STEP;
            if (splash->ends.size() != before) {
                times.push_back(t);
            }
        }
        Director::render()->end();
        const std::vector<std::string> ends = splash->ends;
        Director::setScene(nullptr);
        KSDrainReleaseList();
        return std::make_pair(ends, times);
    };
    const auto [ends, times] = measure(0);
    // Exactly one entry per step is required, so an additional object ending a step would show as
    // a duplicate name. As an ASSERT it also stops the test before the times are indexed.
    ASSERT_EQ(ends, (std::vector<std::string>{"visible", "visible2", "default"}));
    // The times add up: about 3.0 seconds for "visible", 3.2 for "visible2" and 0.5 for "default".
    // The margin of 0.05 is three frames.
    EXPECT_NEAR(times[0], 3.0f, 0.05f);
    EXPECT_NEAR(times[1], 6.2f, 0.05f);
    EXPECT_NEAR(times[2], 6.7f, 0.05f);

    const auto [skipped, skip_times] = measure(1.0f);
    // A skip during "visible" must leave no entry for it, only the end of "default", about 0.4
    // seconds after the skip at 1.0.
    ASSERT_EQ(skipped, std::vector<std::string>{"default"});
    EXPECT_NEAR(skip_times[0], 1.4f, 0.05f);
}

TEST_F(MenuInEngine, LifeOnTheMoorStaysBehindThePagesAndRestsUnderTheHouse) {
    auto scene = menu();
    DisplayObject* life = scene->getChildByName("moor_life");
    ASSERT_NE(life, nullptr);
    ASSERT_GE(scene->children().size(), 2u);
    EXPECT_EQ(scene->children()[0]->name(), "menu_background");
    EXPECT_EQ(scene->children()[1].get(), life) << "just over the background, under every page";
    EXPECT_FALSE(life->hitTestEnabled()) << "it never takes the pointer";

    // Plain pointers into the flocks, valid because the scene stays alive to the end of the test.
    std::vector<Boid*> birds;
    for (const char* name : {"moor_swallows", "moor_swallows_high"}) {
        auto* flock = dynamic_cast<Boids*>(scene->getChildByName(name));
        ASSERT_NE(flock, nullptr) << name;
        for (const Ref<Boid>& bird : flock->boids()) {
            birds.push_back(bird.get());
        }
    }
    EXPECT_EQ(birds.size(), 9u);
    std::vector<ParticleSystem*> systems;
    for (const char* name : {"moor_leaves", "moor_leaves_gold", "moor_down"}) {
        auto* system = dynamic_cast<ParticleSystem*>(scene->getChildByName(name));
        ASSERT_NE(system, nullptr) << name;
        systems.push_back(system);
    }

    // On the pages that show the moor the birds fly over it with their wings beating (a page switch
    // never reaches the sprites), and the gusts carry a few leaves and tufts at a time.
    std::size_t most_particles = 0;
    int seconds_with_birds = 0;
    // Four pages of 15 seconds with one sample per second make 60 samples, so the 40 asked for
    // below means a bird in view in two thirds of them. Birds may leave at the sides or the top,
    // but none may sink to 300 or lower, even off screen.
    for (const char* page : {"default", "map", "credits", "users"}) {
        SCOPED_TRACE(page);
        scene->setState(page);
        for (int second = 0; second < 15; ++second) {
            frames(*scene, 1.0f);
            std::size_t particles = 0;
            for (const ParticleSystem* system : systems) {
                particles += system->particles().size();
            }
            most_particles = std::max(most_particles, particles);
            bool bird_on_screen = false;
            for (const Boid* bird : birds) {
                ASSERT_NE(bird->currentAnimation(), nullptr) << "a bird lost its picture";
                const KSPoint p = bird->absolutePosition();
                bird_on_screen = bird_on_screen || (p.x > 0 && p.x < 1024 && p.y > 0 && p.y < 300);
                EXPECT_LT(p.y, 300.0f) << "the birds keep to the sky";
            }
            seconds_with_birds += bird_on_screen ? 1 : 0;
        }
        EXPECT_TRUE(life->visible());
    }
    EXPECT_GT(most_particles, 0u);
    EXPECT_LE(most_particles, 30u) << "calm: a handful of leaves and tufts";
    EXPECT_GE(seconds_with_birds, 40) << "the birds are in sight most of the time";

    // Under the house page, whose panorama covers the moor, it rests; it comes back with the moor.
    scene->setState("building");
    frames(*scene, 1.0f);
    EXPECT_FALSE(life->visible());
    scene->setState("upgrade_popup");
    frames(*scene, 0.1f);
    EXPECT_FALSE(life->visible()) << "a switch between two hidden looks is at once, never drawn";
    EXPECT_FALSE(life->hasAction());
    // Two switches with no frame between them: the second must win, and the fade back must still
    // end visible and at full colour.
    scene->setState("building");
    scene->setState("default");
    frames(*scene, 1.0f);
    EXPECT_TRUE(life->visible());
    EXPECT_EQ(life->color().rep, 0xFFFFFFFFu);
}
