// The way into the main menu and out of it: the splash, the logo screen while the menu loads, the visits
// from the game screen, and the menu's own keys.

#include "MainMenuFixture.h"

#include <SDL.h>

#include "GameScene.h"
#include "LogoScene.h"
#include "SplashScene.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "audio/Audio.h"

namespace {
// Hands a key-down straight to the Director and not to SDL's queue, so the key has been handled
// when this returns. No key-up follows, and the zeroed event means no modifier is held.
void press(SDLKey sym) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = sym;
    Director::handleEvent(down);
}

// The null test matters: with neither a main scene nor a current one, two null pointers would
// compare equal and count as a menu on the screen.
bool menuShown() {
    return BaseScene::mainScene() != nullptr && Director::currentScene() == BaseScene::mainScene();
}
} // namespace

TEST_F(MainMenuTest, TheSplashPlaysItsStepsThenOpensTheMenuAndAKeyCutsItShort) {
    for (const int key_at : {-1, 60}) { // without a key; a key after one second
        SCOPED_TRACE(key_at);
        // The menu loaded by the first pass is dropped, so the pass with the key starts from the
        // same position.
        BaseScene::releaseScenes();
        Director::setScene(DisplayObject::make<SplashScene>());
        Scene* splash = Director::currentScene();
        int frame = 0;
        std::vector<std::pair<int, std::string>> steps;
        // The limit of 1000 frames, nearly 17 seconds, turns a splash that does not end into a
        // failed assertion instead of a hanging test.
        while (!menuShown() && frame < 1000) {
            if (frame == key_at) {
                press(SDLK_SPACE);
            }
            frames(1);
            ++frame;
            // menuShown() is asked again after the frame and before the state is read, because the
            // splash may be gone once the menu has taken its place. Only a change of state is
            // recorded, with the number of the frame after which it was first seen.
            if (!menuShown() && (steps.empty() || steps.back().second != splash->stateName())) {
                steps.emplace_back(frame, splash->stateName());
            }
        }
        ASSERT_TRUE(menuShown());
        // The splash file's transitions: 3 s to "visible", 3.2 s to "visible2", 0.5 s to dark; or, after a
        // key, 0.4 s to dark. Frames are 1/60 s.
        const std::vector<std::pair<int, std::string>> expected =
            key_at < 0
                ? std::vector<std::pair<int, std::string>>{{1, "visible"},
                                                           {181, "visible2"},
                                                           {373, "default"},
                                                           {403, "menu"}}
                : std::vector<std::pair<int, std::string>>{{1, "visible"}, {61, "default"}, {85, "menu"}};
        // The loop stops without recording the menu, so its step is added here. The expected
        // frames add up from the first: 1 + 180 = 181, + 192 = 373, + 30 = 403. With the key,
        // pressed once 60 frames have run, the dark begins at 61 and the menu comes 24 frames
        // later, at 85.
        steps.emplace_back(frame, "menu");
        ASSERT_EQ(steps.size(), expected.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].second, expected[i].second);
            // Two frames of tolerance leave room for rounding when the frame times are summed.
            EXPECT_NEAR(steps[i].first, expected[i].first, 2) << steps[i].second;
        }
    }
}

TEST_F(MainMenuTest, TheFirstVisitShowsTheLogoWhileTheMenuLoadsAndLaterVisitsReuseTheMenu) {
    UserManager::addUser("Ann");
    // The capture must exist before the menu is loaded, or the logo screen's line would be missed.
    LogCapture log;
    BaseScene::loadMainMenu();
    MainMenuScene* menu = BaseScene::mainScene();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Director::currentScene(), menu);
    std::size_t logo_lines = 0;
    for (const std::string& line : log.lines) {
        // rfind with position 0 can match only at the start of the line, so this is a "starts
        // with" test.
        logo_lines += line.rfind("Scene init on <LogoScene", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(logo_lines, 1u);
    ASSERT_TRUE(BaseScene::gameScene());

    // From the game: the start page, the map, the house; always the same menu, and no logo screen.
    menu->setState("credits", 0.0f);
    // Each way back to the menu is paired with the page it must open. The menu was put on
    // "credits" first, so "default" after the first visit cannot be a leftover. The lambdas
    // capture nothing, which lets them be stored as plain function pointers.
    struct Visit {
        void (*go)(BaseScene&);
        const char* state;
    };
    const Visit visits[] = {
        {[](BaseScene& game) { game.callOperation("exit"); }, "default"},
        {[](BaseScene& game) { game.puzzleMap(); }, "map"},
        {[](BaseScene& game) { game.upgradesScreen(); }, "building"},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.state);
        // Every round goes into the game again, since the visit before it ended in the menu.
        BaseScene::loadGameWithLevel("02");
        frames(1);
        ASSERT_EQ(Director::currentScene(), BaseScene::gameScene().get());
        visit.go(*BaseScene::gameScene());
        frames(1);
        EXPECT_EQ(Director::currentScene(), menu);
        EXPECT_EQ(BaseScene::mainScene(), menu);
        EXPECT_EQ(menu->stateName(), visit.state);
    }
    // The count starts from zero but runs over the whole log, including the first visit. One line
    // in total therefore means that the three later visits added none.
    logo_lines = 0;
    for (const std::string& line : log.lines) {
        logo_lines += line.rfind("Scene init on <LogoScene", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(logo_lines, 1u);
}

TEST_F(MainMenuTest, LosingTheFocusSilencesTheMenuAndKeepsThePlayersMute) {
    if (!Director::audio().withAudio()) {
        GTEST_SKIP() << "no audio device";
    }
    UserManager::addUser("Ann");
    open();
    Director::setMasterVolume(0.8f);
    // Starts from a known state, audible and not muted, so the mute seen below can only come from
    // the lost focus.
    Director::muteSound(false);
    // Sends the event with which SDL 1.2 reports input focus: gain is 1 when it arrives and 0 when
    // it leaves.
    const auto focus = [](bool gained) {
        SDL_Event event{};
        event.type = SDL_ACTIVEEVENT;
        event.active.type = SDL_ACTIVEEVENT;
        event.active.gain = gained ? 1 : 0;
        event.active.state = SDL_APPINPUTFOCUS;
        Director::handleEvent(event);
    };
    focus(false);
    EXPECT_TRUE(Director::soundMuted());
    focus(true);
    EXPECT_FALSE(Director::soundMuted()) << "the sound comes back with the focus";

    // From outside, this mute looks the same as the one caused by the focus, so the two have to be
    // remembered apart for the sound to stay off when the focus returns.
    Director::muteSound(true); // the player's own choice
    focus(false);
    focus(true);
    EXPECT_TRUE(Director::soundMuted()) << "a player who muted the sound is not unmuted by the focus";
}

TEST_F(MainMenuTest, F4OpensTheMapInDevelopmentModeOnly) {
    UserManager::addUser("Ann");
    MainMenuScene& menu = open();
    // The same key is pressed before and after the mode is switched on, so the mode alone accounts
    // for the different result.
    press(SDLK_F4);
    EXPECT_EQ(menu.stateName(), "default");
    Director::setDevMode(true);
    press(SDLK_F4);
    EXPECT_EQ(menu.stateName(), "map");
    press(SDLK_F7);
    EXPECT_NE(Director::currentScene(), &menu) << "the gallery, for looking at the art";
}
