/*
 * Feeds synthetic SDL events, window sizes and hand-run loop iterations to the static Director and
 * checks what reaches the scene or changes in the app's state. The fixture installs a scene that
 * writes its calls to a text log, so the input tests compare that log, in order, with the expected
 * strings. Tests that run frames or look at the window size open an offscreen window first. The
 * last test sets something in many parts of the game, shuts the Director down and checks that the
 * next use starts from the defaults.
 */
#include "app/Director.h"

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "app/UserManager.h"
#include "platform/DeviceFactory.h"
#include "platform/PlatformState.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "scene/AffineAnimation.h"
#include "scene/SceneLoader.h"
#include "support/FontFixture.h"
#include "support/SceneFixture.h"

namespace {
// Records the input the director hands on.
class InputScene : public Scene {
public:
    // The point is dropped and the code is kept in decimal, so a press of 'a' is logged as "down
    // 97". The handlers share one log, which makes the order between different kinds of call
    // testable.
    void buttonDown(int code, KSPoint) override { log.push_back("down " + std::to_string(code)); }
    void buttonUp(int code, KSPoint) override { log.push_back("up " + std::to_string(code)); }
    void character(std::uint16_t ch) override { log.push_back("char " + std::to_string(ch)); }
    void activate(bool active) override { log.push_back(active ? "active" : "inactive"); }
    void reload() override { log.push_back("reload"); }
    void reset() override { log.push_back("reset"); }
    // The base frame still runs, because the clock test reads the scene's time() and nothing in
    // this class advances it.
    void frame(float dt) override {
        Scene::frame(dt);
        ++frames;
        // Closing from here means the loop is in the middle of an iteration when the request
        // arrives.
        if (close_in_frame) {
            Director::close();
        }
    }
    std::vector<std::string> log;
    int frames = 0;
    bool close_in_frame = false;
};

// Builds a zeroed key event. With the default unicode of 0 a press produces no "char" line, so
// tests that care only about the key can expect a single log entry. The plain int parameters let
// raw codes such as 171 through as well as the SDL constants.
SDL_Event keyEvent(Uint8 type, int sym, int mod = KMOD_NONE, Uint16 unicode = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    e.key.keysym.unicode = unicode;
    return e;
}

class DirectorTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = DisplayObject::make<InputScene>();
        Director::setScene(scene);
    }
    // A strong reference beside the Director's own. A test that watches the scene die has to reset
    // this one first, or the scene outlives the Director's hold on it.
    Ref<InputScene> scene;
};
} // namespace

TEST_F(DirectorTest, WindowToScenePointsWithBars) {
    Director::openOffscreenWindow(KSMakeSize(1280, 720));
    struct Case {
        KSPoint window, scene;
    } cases[] = {
        {{160, 0}, {0, 0}}, {{1120, 720}, {1024, 768}}, {{0, 0}, {-170.6667f, 0}}, {{640, 360}, {512, 384}}};
    for (const Case& c : cases) {
        KSPoint p = win2ren(c.window);
        EXPECT_NEAR(p.x, c.scene.x, 1e-3f);
        EXPECT_NEAR(p.y, c.scene.y, 1e-3f);
        // The way back must give the same window point, also for the one on the bar.
        KSPoint back = ren2win(p);
        EXPECT_NEAR(back.x, c.window.x, 1e-3f);
        EXPECT_NEAR(back.y, c.window.y, 1e-3f);
    }
    // Here the width decides, so the scale is 1 and the spare 256 pixels of height split into two
    // bars of 128. The scene then runs from window y 128 to 896.
    Director::openOffscreenWindow(KSMakeSize(1024, 1024)); // bars above and below
    EXPECT_NEAR(win2ren(KSMakePoint(0, 128)).y, 0.0f, 1e-3f);
    EXPECT_NEAR(win2ren(KSMakePoint(1024, 896)).y, 768.0f, 1e-3f);
}

// A press logs the button code and then, if the event carries one, the character. A release logs
// only the code.
TEST_F(DirectorTest, KeysReachTheSceneAsButtonCodes) {
    Director::handleEvent(keyEvent(SDL_KEYDOWN, 'a', KMOD_NONE, 'a'));
    Director::handleEvent(keyEvent(SDL_KEYUP, 'a'));
    Director::handleEvent(keyEvent(SDL_KEYDOWN, SDLK_KP0, KMOD_NONE, '0')); // the same code as a left click
    Director::handleEvent(keyEvent(SDL_KEYDOWN, 171));                      // remapped on press only
    Director::handleEvent(keyEvent(SDL_KEYUP, 171));
    EXPECT_EQ(scene->log, (std::vector<std::string>{"down 97", "char 97", "up 97", "down 256", "char 48",
                                                    "down 113", "up 171"}));
    // The results 102 and 114 are 'f' and 'r', and the 113 logged above for 171 is 'q': the
    // letters the shortcuts below listen for. Codes without a mapping, such as 175, come back
    // unchanged.
    EXPECT_EQ(unify_sdlkey(163), 102);
    EXPECT_EQ(unify_sdlkey(174), 114);
    EXPECT_EQ(unify_sdlkey(175), 175);
}

TEST_F(DirectorTest, QuitShortcutsCloseAfterTheKeyReachedTheScene) {
    struct Case {
        int sym, mod;
        bool closes;
    } cases[] = {{SDLK_F4, KMOD_LALT, true},
                 {'q', KMOD_RMETA, true},
                 {'q', KMOD_LALT, false},
                 {SDLK_F4, KMOD_NONE, false}};
    for (const Case& c : cases) {
        // A closing case leaves the loop stopped, so each case starts it again. Without this, the
        // cases that must not close would find it already stopped.
        Director::startLoop();
        scene->log.clear();
        Director::handleEvent(keyEvent(SDL_KEYDOWN, c.sym, c.mod));
        // One entry, the "down" line, shows that the scene gets the key even when it also closes
        // the game.
        EXPECT_EQ(scene->log.size(), 1u);
        EXPECT_EQ(!Director::running(), c.closes) << c.sym << " " << c.mod;
    }
}

TEST_F(DirectorTest, FullscreenShortcutsToggleTheWindowAndTellTheScene) {
    Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
    // The desktop size is set by hand before the resize, since an offscreen window has no real
    // desktop to measure and both the size limit and full screen depend on it.
    AppState::current().window.desktop_size = KSMakeSize(1920, 1080);
    Director::resizeWindow(KSMakeSize(1024, 768));
    int reported = 0;
    scene->registerOperation("fullscreenChanged", Scene::Operation([&] { ++reported; }));
    struct Case {
        int sym, mod;
        bool toggles;
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT, true}, {'f', KMOD_LMETA, true},         {SDLK_KP_ENTER, KMOD_RALT, true},
        {'f', KMOD_RMETA, true},        {SDLK_RETURN, KMOD_NONE, false}, {SDLK_RETURN, KMOD_LCTRL, false},
        {'f', KMOD_NONE, false},        {'f', KMOD_LALT, false},
    };
    // The expected state carries over from case to case, so the order of the table matters. The
    // first four rows switch full screen on, off, on and off again; the last four must leave both
    // the window and the count as they are.
    bool fullscreen = false;
    int expected = 0;
    for (const Case& c : cases) {
        Director::handleEvent(keyEvent(SDL_KEYDOWN, c.sym, c.mod));
        if (c.toggles) {
            fullscreen = !fullscreen;
            ++expected;
        }
        EXPECT_EQ(Director::fullscreen(), fullscreen) << c.sym << " " << c.mod;
        EXPECT_EQ(reported, expected) << c.sym << " " << c.mod;
        EXPECT_EQ(Director::windowSize(), fullscreen ? KSMakeSize(1920, 1080) : KSMakeSize(1024, 768))
            << "the desktop when full screen, the window as it was after";
    }
}

// The height available is the desktop's minus 80, and a window that is too tall is scaled down as
// a whole. For 1280x800 that leaves 720, so 1024x768 is scaled by 720/768 to 960x720. For 1366x600
// it leaves 520, and 800 * 520/600 = 693.3333. The width has no such margin: 1024 fits a desktop
// 1024 wide.
TEST_F(DirectorTest, WindowShrinksToTheWorkAreaKeepingItsShape) {
    Director::openOffscreenWindow(KSMakeSize(64, 48), false);
    // A reference to the live state, so the desktop size set for a case is the one resizeWindow
    // reads.
    WindowState& window = AppState::current().window;
    struct Case {
        KSSize desktop, requested, shown;
    } cases[] = {
        {{1280, 800}, {1024, 768}, {960, 720}},   // 80 pixels of the height are for panels and the title bar
        {{1024, 848}, {1024, 768}, {1024, 768}},  // exactly fits
        {{1920, 1080}, {1024, 768}, {1024, 768}}, // fits
        {{1366, 680}, {800, 600}, {800, 600}},    // fits
        {{1366, 600}, {800, 600}, {693.3333f, 520}},
        {{0, 0}, {1024, 768}, {1024, 768}}, // no desktop (headless): no limit
    };
    for (const Case& c : cases) {
        window.desktop_size = c.desktop;
        Director::resizeWindow(c.requested);
        const std::string name = KSDescription(c.desktop) + " " + KSDescription(c.requested);
        EXPECT_NEAR(Director::windowSize().width, c.shown.width, 1e-3f) << name;
        EXPECT_NEAR(Director::windowSize().height, c.shown.height, 1e-3f) << name;
        EXPECT_FALSE(Director::fullscreen()) << name;
    }
}

// Codes start at 256 and go left, right, middle, which is not SDL's own order of left, middle,
// right. SDL 1.2 also reports wheel steps as button events, and those must leave no entry in the
// log.
TEST_F(DirectorTest, MouseButtonsReachTheSceneAsButtonCodes) {
    const auto button = [](Uint8 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.button.type = type;
        e.button.button = which;
        return e;
    };
    Director::handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Director::handleEvent(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    Director::handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    Director::handleEvent(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT));
    Director::handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE));
    Director::handleEvent(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE));
    Director::handleEvent(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP)); // the wheel is no button
    Director::handleEvent(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_WHEELDOWN));
    EXPECT_EQ(scene->log,
              (std::vector<std::string>{"down 256", "up 256", "down 257", "up 257", "down 258", "up 258"}));
}

// Outside development mode the key is still passed on as an ordinary press. In it, the scene first
// gets the key, then reload, then reset.
TEST_F(DirectorTest, ReloadShortcutOnlyInDevelopmentMode) {
    Director::handleEvent(keyEvent(SDL_KEYDOWN, 'r', KMOD_LALT));
    EXPECT_EQ(scene->log, (std::vector<std::string>{"down 114"}));
    Director::setDevMode(true);
    scene->log.clear();
    Director::handleEvent(keyEvent(SDL_KEYDOWN, 'r', KMOD_LMETA));
    EXPECT_EQ(scene->log, (std::vector<std::string>{"down 114", "reload", "reset"}));
}

TEST_F(DirectorTest, FocusEventsActivateTheScene) {
    SDL_Event e{};
    e.type = SDL_ACTIVEEVENT;
    e.active.state = SDL_APPINPUTFOCUS;
    e.active.gain = 0;
    Director::handleEvent(e);
    e.active.gain = 1;
    Director::handleEvent(e);
    // The gain is still 1 here, so a second "active" would appear in the log if the mouse focus
    // were taken for the input focus.
    e.active.state = SDL_APPMOUSEFOCUS; // only the input focus counts
    Director::handleEvent(e);
    EXPECT_EQ(scene->log, (std::vector<std::string>{"inactive", "active"}));
}

// show() returns only once the loop has stopped, so getting past it already proves that the close
// was noticed. The frame count of 1 shows that no further iteration began.
TEST_F(DirectorTest, CloseFromAFrameFinishesThatIteration) {
    Director::openOffscreenWindow(KSMakeSize(64, 48), false);
    scene->close_in_frame = true;
    Director::show();
    EXPECT_EQ(scene->frames, 1);
    EXPECT_FALSE(Director::running());
}

TEST_F(DirectorTest, ReplacedSceneLivesUntilTheEndOfTheIteration) {
    Director::openOffscreenWindow(KSMakeSize(64, 48), false);
    WeakRef<InputScene> old = scene;
    // With the test's own reference gone, whatever keeps the old scene alive after setScene is on
    // the Director's side. This matters when a scene replaces itself from one of its own handlers.
    scene.reset();
    Director::setScene(DisplayObject::make<Scene>());
    EXPECT_FALSE(old.expired());
    Director::runIteration();
    EXPECT_TRUE(old.expired());
}

// Four iterations of 0.25 make 1.0 whatever the real time taken, both on the Director's clock and
// in the scene. 0.25 has an exact binary form, so the sum gathers no rounding error.
TEST_F(DirectorTest, FixedFrameTimeDrivesTheClock) {
    Director::openOffscreenWindow(KSMakeSize(64, 48), false);
    Director::setFixedFrameTime(0.25f);
    Director::startLoop();
    for (int i = 0; i < 4; ++i) {
        Director::runIteration();
    }
    EXPECT_FLOAT_EQ(scene->time(), 1.0f);
    EXPECT_FLOAT_EQ(Director::currentTime(), 1.0f);
}

TEST_F(DirectorTest, ShutdownForgetsTheWholeRunningGameAndTheNextUseStartsAfresh) {
    UserFolderScope home;
    const std::string users = home.folder().path() + "/app/users.xml";
    KSCreateDirectories(home.folder().path() + "/app");
    // The two versions of the file differ only in Bob, so a count of 1 or 2 tells which of them
    // the profiles came from.
    const std::string one =
        "<plist><dict><key>users</key><array><dict><key>name</key><string>Ann</string></dict>"
        "</array></dict></plist>";
    const std::string two =
        "<plist><dict><key>users</key><array><dict><key>name</key><string>Ann</string></dict>"
        "<dict><key>name</key><string>Bob</string></dict></array></dict></plist>";
    ASSERT_EQ(KSWriteFileAtomically(users, one), "");
    write("a.anim.xml", R"(<anim><key t="0"/><key t="1" move_x="5"/></anim>)");
    writeTestFont(*this);

    // Something in every part of the running game.
    Director::openOffscreenWindow(KSMakeSize(64, 48), false);
    // The animation and the font stay referenced to the end of the test. If they were freed, a
    // newly loaded object could land at the same address and the comparisons after the shutdown
    // would mean nothing.
    const Ref<AffineAnimation> animation = AffineAnimation::affineAnimationFromFile(dataPath("a.anim.xml"));
    const Ref<Font> font = Director::getFont("fonts/test.xml");
    SceneLoader::registerElement("custom", [] { return DisplayObject::make(); });
    GraphicsDevice::setDefaultPacing(false);
    Director::setFixedFrameTime(0.5f);
    Director::setDevMode(true);
    EXPECT_EQ(UserManager::count(), 1u);
    ASSERT_EQ(KSWriteFileAtomically(users, two), ""); // profiles are read once per running game
    EXPECT_EQ(UserManager::count(), 1u);
    // Moving the pointer in leaves the release queue as its only owner. The weak pointer then
    // shows whether the shutdown emptied the queue, as no iteration runs here to do it.
    auto pending = std::make_shared<int>(3);
    std::weak_ptr<int> pending_watch = pending;
    KSReleaseLater(std::move(pending));
    WeakRef<InputScene> old_scene = scene;
    scene.reset();

    Director::shutdown();

    EXPECT_TRUE(old_scene.expired());
    EXPECT_TRUE(pending_watch.expired());
    EXPECT_EQ(Director::currentScene(), nullptr);
    EXPECT_EQ(Director::render(), nullptr);
    EXPECT_EQ(Director::device(), nullptr);
    EXPECT_FALSE(Director::devMode());
    EXPECT_EQ(PlatformState::current().clock.fixedFrameTime(), 0.0f);
    // The device is created after the shutdown, so it shows the default pacing and not the false
    // set above.
    EXPECT_TRUE(DeviceFactory::createOffscreen(GraphicsDevice::Kind::Null, 4, 4)->isPacing());
    EXPECT_NE(AffineAnimation::affineAnimationFromFile(dataPath("a.anim.xml")), animation);
    // The font is asked for by a relative name, so the base path has to be set again first.
    Director::setBaseDataPath(data.path() + "/");
    EXPECT_NE(Director::getFont("fonts/test.xml"), font);
    EXPECT_FALSE(SceneLoader::isRegistered("custom"));
    EXPECT_TRUE(SceneLoader::isRegistered("image"))
        << "the one-time initialisation registers the engine's kinds again";
    // Bob is counted now, so the file was read anew for the next game.
    EXPECT_EQ(UserManager::count(), 2u);
}
