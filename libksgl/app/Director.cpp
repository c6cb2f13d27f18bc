/*
 * Opens the window, turns SDL's events into calls on the current scene, runs the frames, and
 * passes audio, data, locale and progress calls on to the parts that do the work. Those parts live
 * in one shared context. The helpers that reach them go through state() first, so whichever call
 * comes first also runs the one-time initialisation. A program sets the scene size, opens a
 * window, sets a scene and then calls show(), or startLoop() and repeated runIteration(). Shutdown
 * drops the context, and a later call starts again from a new one.
 */
#include "app/Director.h"

#include <SDL_image.h>
#include <cstdlib>
#include <memory>

#include "app/AppState.h"
#include "app/DirectorResources.h"
#include "app/ElementKinds.h"
#include "audio/Audio.h"
#include "core/DataFolder.h"
#include "core/KSContext.h"
#include "platform/DeviceFactory.h"
#include "platform/PlatformState.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "render/RenderState.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "text/FontCache.h"

namespace {

// The one-time initialisation of a running game: everything the director's first operation needs
// ready, in one place.
void initialize() {
    SceneState& scenes = SceneState::current();
    scenes.progress.loadSceneSizes();
    // Centre new windows on the screen.
    ::setenv("SDL_VIDEO_CENTERED", "1", 0);
    const bool sdl = PlatformState::current().startSdl();
    // Without this SDL leaves the character of a key event at 0, and handleKeyDown would never
    // pass characters to the scene.
    SDL_EnableUNICODE(1);
    KSLog("Director initialize");
    // Asked before any video mode is set, while SDL still reports the desktop's size and not the
    // window's. If SDL did not start, the size stays 0 x 0, which desktopSize() and resizeWindow()
    // take as unknown.
    const SDL_VideoInfo* info = sdl ? SDL_GetVideoInfo() : nullptr;
    const int width = info ? info->current_w : 0;
    const int height = info ? info->current_h : 0;
    KSLog("VideoInfo: %i x %i", width, height);
    WindowState& w = AppState::current().window;
    w.desktop_size = KSMakeSize(static_cast<float>(width), static_cast<float>(height));
    KSLog("Desktop Size: %f x %f", w.desktop_size.width, w.desktop_size.height);
    Audio::current().open();
    // Scene files name the engine's kinds of display object and the fonts of the text layer.
    KSRegisterEngineElements();
    scenes.font_source = [](const std::string& file_name) { return FontCache::current().get(file_name); };
}

AppState& state() {
    return AppState::current();
}

// The lower layers' parts, reached after the one-time initialisation.
SceneState& scenes() {
    // Called for its side effect: if this is the first use of the director, the initialisation
    // runs before the part is handed out. The next helpers do the same.
    state();
    return SceneState::current();
}
RenderState& display() {
    state();
    return RenderState::current();
}
FrameClock& frameClock() {
    state();
    return PlatformState::current().clock;
}
DataFolder& data() {
    state();
    return KSContext::current().data();
}

// The pointer's position now, in scene coordinates.
KSPoint readPointer() {
    // SDL_GetMouseState returns the position as of the last pump, so events are pumped first. The
    // result can therefore be newer than the event being handled.
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return win2ren(KSMakePoint(static_cast<float>(x), static_cast<float>(y)));
}

void setWindowIcon() {
    // A picture that cannot be loaded is no error; the window then keeps its default icon.
    SDL_Surface* icon = IMG_Load(Director::getPath("data/gfx/icon.png").c_str());
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
}

// The scene on screen, held for the length of a call that may replace it.
Ref<Scene> sceneOnScreen() {
    return SceneState::current().scene;
}

// Key presses: the scene gets the key (and its character), then the director's shortcuts run.
void handleKeyDown(const SDL_KeyboardEvent& event) {
    SDL_PumpEvents();
    const int key = unify_sdlkey(event.keysym.sym);
    const std::uint16_t ch = event.keysym.unicode;
    KSLog("KEYDOWN: %s %c", SDL_GetKeyName(static_cast<SDLKey>(key)), ch);
    const KSPoint point = readPointer();
    if (Ref<Scene> scene = sceneOnScreen()) {
        scene->buttonDown(key, point);
    }
    if (ch != 0) {
        // The scene is fetched again, because the key press just handled may have put another one
        // on screen; the character then goes to the new scene.
        if (Ref<Scene> scene = sceneOnScreen()) {
            scene->character(ch);
        }
    }
    const bool meta = (event.keysym.mod & KMOD_META) != 0;
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    // The scene has already seen the key by now, so a shortcut runs in addition to whatever the
    // scene did with it.
    if ((meta && key == SDLK_q) || (alt && key == SDLK_F4)) {
        Director::close();
    } else if ((meta && key == SDLK_f) || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        Director::toggleFullscreen();
        // The scene hears of the change after the window has been switched, so it can read the new
        // state.
        if (Ref<Scene> scene = sceneOnScreen()) {
            scene->callOperation("fullscreenChanged");
        }
    } else if ((alt || meta) && key == SDLK_r && state().dev_mode) {
        if (Ref<Scene> scene = sceneOnScreen()) {
            scene->reload();
            scene->reset();
        }
    }
}

// Mouse buttons: only the three buttons have codes; the wheel (buttons 4 and 5) reaches nobody.
void handleMouseButton(const SDL_MouseButtonEvent& event) {
    int code;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        code = msLeft;
        break;
    case SDL_BUTTON_MIDDLE:
        code = msMiddle;
        break;
    case SDL_BUTTON_RIGHT:
        code = msRight;
        break;
    default:
        return;
    }
    const KSPoint point = readPointer();
    if (Ref<Scene> scene = sceneOnScreen()) {
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            scene->buttonDown(code, point);
        } else {
            scene->buttonUp(code, point);
        }
    }
}

} // namespace

AppState& AppState::current() {
    KSContext& context = KSContext::current();
    if (AppState* existing = context.find<AppState>()) {
        return *existing;
    }
    // The state is put in the context before the initialisation runs. initialize() itself calls
    // AppState::current(), which must find it there; otherwise the calls would recurse without
    // end.
    AppState& made = context.emplace<AppState>();
    initialize();
    return made;
}

// Looks the scene state up with find(), which gives null if there is none, so the teardown does
// not depend on one having been made.
AppState::~AppState() {
    // The scene on screen goes first, while everything it may use is still there.
    if (SceneState* scenes = KSContext::current().find<SceneState>()) {
        scenes->scene.reset();
    }
}

// ---- sizes and window ----

void Director::setSize(KSSize size) {
    // Pointer positions are mapped with the new size at once, but the renderer is given it at the
    // next resizeWindow() or openOffscreenWindow().
    scenes().size = size;
}
KSSize Director::size() {
    return scenes().size;
}
KSSize Director::windowSize() {
    return state().window.window_size;
}

KSSize Director::desktopSize() {
    const WindowState& w = state().window;
    // Where the driver gave no desktop size, the scene's size stands in, so that switching to
    // fullscreen still has a usable size.
    if (w.desktop_size.width <= 0.0f || w.desktop_size.height <= 0.0f) {
        return size();
    }
    return w.desktop_size;
}

void Director::resizeWindow(KSSize size) {
    resizeWindow(size, false);
}

// The first call makes the device and the renderer; later calls keep both and change the video
// mode. Textures are dumped before that change and restored after it, once the renderer has its
// new projection.
void Director::resizeWindow(KSSize requested, bool fullscreen) {
    AppState& s = state();
    WindowState& w = s.window;
    RenderState& d = display();
    if (d.render) {
        d.render->dumpTextures();
    }
    w.fullscreen = fullscreen;
    w.window_size = requested;
    // toggleFullscreen() returns to this size, so leaving fullscreen asks for a window as large as
    // the scene.
    if (fullscreen) {
        w.saved_window_size = size();
    } else {
        w.saved_window_size = requested;
        // The desktop less room for panels and the window's title bar; no limit when the driver
        // reports no desktop (headless).
        if (w.desktop_size.width > 0.0f && w.desktop_size.height > 0.0f) {
            const float usable_width = w.desktop_size.width;
            const float usable_height = w.desktop_size.height - 80.0f;
            KSLog("SPI_GETWORKAREA returns: %fx%f", usable_width, usable_height);
            // A window that is too tall shrinks in proportion. On a 1280 x 800 desktop 720 is
            // usable, so 1024 x 768 becomes 960 x 720. The width is worked out first, since it
            // needs the old height.
            if (w.window_size.height > usable_height) {
                w.window_size.width = w.window_size.width / w.window_size.height * usable_height;
                w.window_size.height = usable_height;
            }
        }
        KSLog("window_size: %fx%f", w.window_size.width, w.window_size.height);
    }
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!w.icon_set && video) {
        // Set before the attempt, so a missing icon file is not looked for again at each resize.
        w.icon_set = true;
        setWindowIcon(); // SDL takes the icon only before the first video mode
    }
    const int width = static_cast<int>(w.window_size.width);
    const int height = static_cast<int>(w.window_size.height);
    // If no device can be made, the pointer stays null and the next call tries again.
    if (!d.owned_device) {
        d.owned_device = DeviceFactory::createWithVideoMode(width, height, fullscreen);
        if (d.owned_device) {
            KSLog("graphics device: %s", d.owned_device->name());
        }
        // A plain pointer to the owned device; it has to be set again whenever the owned one is
        // replaced.
        d.device = d.owned_device.get();
    } else if (!d.owned_device->setVideoMode(width, height, fullscreen)) {
        KSLog("SDL_SetVideoMode failed: %s", SDL_GetError());
    }
    if (video) {
        const std::string title = s.resources.appName();
        SDL_WM_SetCaption(title.c_str(), title.c_str());
    }
    if (d.render) {
        d.render->setOrtho(size(), w.window_size);
        d.render->restoreTextures();
    } else {
        d.render = Render::init(size(), w.window_size);
    }
    KSLog("create_window end");
}

// Unlike resizeWindow(), this makes a new device and renderer at each call and takes the window
// size as given, with no limit from the desktop.
void Director::openOffscreenWindow(KSSize window_size, bool draw) {
    WindowState& w = state().window;
    RenderState& d = display();
    // The old renderer and the plain device pointer go first, because assigning the new device
    // below destroys the old one.
    d.render.reset();
    d.device = nullptr;
    w.window_size = window_size;
    w.fullscreen = false;
    d.owned_device = DeviceFactory::createOffscreen(
        draw ? GraphicsDevice::Kind::Soft : GraphicsDevice::Kind::Null, static_cast<int>(window_size.width),
        static_cast<int>(window_size.height));
    d.owned_device->setPacing(false);
    d.device = d.owned_device.get();
    d.render = Render::init(size(), w.window_size);
}

void Director::toggleFullscreen() {
    if (state().window.fullscreen) {
        // The size is passed by value, so resizeWindow() may overwrite the saved size while it
        // works.
        resizeWindow(state().window.saved_window_size, false);
    } else {
        resizeWindow(desktopSize(), true);
    }
}

bool Director::fullscreen() {
    return state().window.fullscreen;
}

// Null until a window has been opened. The reference points into the context, so it must not be
// kept across shutdown().
const Ref<Render>& Director::render() {
    return display().render;
}
GraphicsDevice* Director::device() {
    return display().owned_device.get();
}

// ---- main loop ----

void Director::show() {
    startLoop();
    while (state().running) {
        runIteration();
    }
}

// A program with its own loop calls this once, then runIteration() for as long as running() is
// true.
void Director::startLoop() {
    state().running = true;
    frameClock().mark();
}

void Director::runIteration() {
    SDL_Event event;
    // The queue is emptied before the scene advances, so the frame sees the latest input. An event
    // that closes the game does not cut the turn short: the frame below still runs.
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    const float dt = frameClock().nextFrame();
    // Taken after the events, since handling them can open or change the window. Without a
    // renderer the scene still advances.
    Render* r = display().render.get();
    if (r != nullptr) {
        r->begin();
    }
    // The reference is held through the frame, so a scene that replaces itself stays alive until
    // its call returns.
    if (Ref<Scene> scene = scenes().scene) {
        scene->frame(dt);
    }
    if (r != nullptr) {
        r->end();
    }
    Audio::current().playSamples();
    // Last in the turn, when the frame's calls have returned: a scene replaced through setScene()
    // is let go here.
    KSDrainReleaseList();
}

void Director::close() {
    // Clears the flag and no more; show() leaves its loop after the current turn.
    state().running = false;
}
bool Director::running() {
    return state().running;
}

void Director::setScene(Ref<Scene> scene) {
    SceneState& s = scenes();
    // The old scene is put on the release list and not destroyed here, since this call may come
    // from one of its own methods. Passing the scene already on screen works too, because the
    // parameter holds its own reference.
    KSReleaseLater(std::move(s.scene));
    s.scene = std::move(scene);
}

// A borrowed pointer, null when there is no scene; the next setScene() may end its life.
Scene* Director::currentScene() {
    return scenes().scene.get();
}
KSPoint Director::mousePosition() {
    // The position at the last mouse motion event, in scene coordinates; it is not read afresh
    // here.
    return scenes().pointer;
}
float Director::currentTime() {
    // Ticks are milliseconds: 1500 gives 1.5 seconds.
    return static_cast<float>(frameClock().ticks()) / 1000.0f;
}
void Director::setFixedFrameTime(float seconds) {
    frameClock().setFixedFrameTime(seconds);
}

bool Director::devMode() {
    return state().dev_mode;
}

void Director::setDevMode(bool on) {
    // Development mode enables the reload shortcut and, through the next line, the recording of
    // scene sizes.
    state().dev_mode = on;
    scenes().progress.setRecordSizes(on);
}

void Director::handleEvent(const SDL_Event& event) {
    // Makes sure the initialisation has run, since the cases below reach the scene and render
    // states directly.
    state();
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // SDL sends this event for mouse focus and minimising as well; the scene is told about
        // keyboard focus alone.
        if ((event.active.state & SDL_APPINPUTFOCUS) != 0) {
            if (Ref<Scene> scene = sceneOnScreen()) {
                scene->activate(event.active.gain != 0);
            }
        }
        break;
    case SDL_KEYDOWN:
        handleKeyDown(event.key);
        break;
    case SDL_KEYUP: {
        const KSPoint point = readPointer();
        if (Ref<Scene> scene = sceneOnScreen()) {
            scene->buttonUp(event.key.keysym.sym, point);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        const KSPoint point = readPointer();
        // Stored before the scene is told, so mousePosition() called from mouseMove() already
        // gives the new point.
        SceneState::current().pointer = point;
        if (Ref<Scene> scene = sceneOnScreen()) {
            scene->mouseMove(point);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event.button);
        break;
    case SDL_VIDEOEXPOSE:
        if (GraphicsDevice* d = RenderState::current().owned_device.get()) {
            d->invalidate(); // the window's picture was lost
        }
        break;
    case SDL_QUIT:
        close();
        break;
    default:
        break;
    }
}

// ---- audio ----

Audio& Director::audio() {
    state();
    return Audio::current();
}
void Director::playMusic(const std::string& file_name, bool loop) {
    audio().playMusic(file_name, loop);
}
void Director::stopMusic() {
    audio().stopMusic();
}
void Director::fadeOutMusicFor(float seconds) {
    audio().fadeOutMusicFor(seconds);
}
void Director::playSample(const std::string& file_name) {
    audio().playSample(file_name);
}
void Director::playSamples() {
    audio().playSamples();
}
void Director::muteSound(bool mute) {
    audio().muteSound(mute);
}
bool Director::soundMuted() {
    return audio().soundMuted();
}
float Director::masterVolume() {
    return audio().masterVolume();
}
float Director::unmutedVolume() {
    return audio().unmutedVolume();
}
void Director::setMasterVolume(float volume) {
    audio().setMasterVolume(volume);
}
float Director::musicVolume() {
    return audio().musicVolume();
}
void Director::setMusicVolume(float volume) {
    audio().setMusicVolume(volume);
}

// ---- resources ----

DirectorResources& Director::resources() {
    return state().resources;
}

void Director::setBaseDataPath(std::string_view path) {
    data().setBaseDataPath(path);
    // The initialisation has loaded the sizes once already, before this path was set, so they are
    // loaded again.
    scenes().progress.loadSceneSizes();
}
std::string Director::baseDataPath() {
    return data().baseDataPath();
}
std::string Director::getPath(std::string_view relative) {
    return data().getPath(relative);
}
std::string Director::getUserPath(std::string_view name) {
    return resources().getUserPath(name);
}
std::string Director::applicationSupportDirectory() {
    return resources().applicationSupportDirectory();
}
void Director::setAppName(std::string_view name) {
    resources().setAppName(name);
}
void Director::setAppName(std::string_view name, std::string_view folder_name) {
    resources().setAppName(name, folder_name);
}
std::string Director::appName() {
    return resources().appName();
}
std::string Director::appDirName() {
    return resources().appDirName();
}
std::string Director::osUserName() {
    return DirectorResources::osUserName();
}
void Director::openUrl(const std::string& address) {
    DirectorResources::openUrl(address);
}
void Director::loadLocale(std::string_view code, const std::string& path) {
    data().loadLocale(code, path);
}
void Director::setLocale(std::string_view code) {
    data().setLocale(code);
}
std::optional<std::string> Director::currentLocaleName() {
    return data().currentLocaleName();
}
std::string Director::translateString(std::string_view text) {
    return data().translateString(text);
}
std::string Director::translateString(std::string_view text, const KSFormatArg& value) {
    return data().translateString(text, value);
}
std::string Director::translatePlural(std::string_view key, std::int64_t count) {
    return data().translatePlural(key, count);
}
bool Director::hasLocale(std::string_view code) {
    return data().hasLocale(code);
}

Ref<Font> Director::getFont(const std::string& file_name) {
    // FontCache is reached directly here, so the initialisation has to be ensured first. The
    // caller's reference keeps a font alive even after clearFontCache().
    state();
    return FontCache::current().get(file_name);
}
void Director::clearFontCache() {
    state();
    FontCache::current().clear();
}

// ---- loading progress ----

LoadingProgress& Director::progress() {
    return scenes().progress;
}
void Director::loadSceneSizes() {
    progress().loadSceneSizes();
}
void Director::saveSceneSizes() {
    progress().saveSceneSizes();
}
void Director::startProgress(const std::string& progress_name, const std::string& scene_name) {
    progress().start(progress_name, scene_name);
}
void Director::incrementProgress() {
    progress().increment();
}
void Director::endProgress() {
    progress().end();
}

void Director::shutdown() {
    // References and pointers obtained from the director before this are dead afterwards. Settings
    // such as the scene size and the data path must be given again before the next window is
    // opened.
    KSContext::reset();
}

// ---- coordinates and keys ----

namespace {
// The part of the window that shows the scene: uniformly scaled and centred, with bars on two sides.
struct ShownArea {
    // The last two are the shown area's size in window units; the first four are the sizes it is
    // worked out from.
    float scene_width, scene_height, window_width, window_height, width, height;
};

ShownArea shownArea() {
    const KSSize scene = Director::size();
    const KSSize window = state().window.window_size;
    ShownArea a{scene.width, scene.height, window.width, window.height, 0.0f, 0.0f};
    const float k = a.scene_width / a.scene_height;
    // A window wider than the scene's shape is filled in height, with bars left and right: a 1024
    // x 768 scene in 1920 x 1080 is shown 1440 x 1080, with bars of 240. Otherwise the width is
    // filled: in 1024 x 1024 it is shown 1024 x 768, with bars of 128 above and below. The heights
    // must not be zero.
    if (a.window_width / a.window_height >= k) {
        a.width = k * a.window_height;
        a.height = a.window_height;
    } else {
        a.height = a.window_width / k;
        a.width = a.window_width;
    }
    return a;
}
} // namespace

KSPoint win2ren(KSPoint p) {
    const ShownArea a = shownArea();
    // Takes off the bar, then scales. With a 1024 x 768 scene in a 1920 x 1080 window, (960, 540)
    // becomes (512, 384). A point on a bar is not clamped: x 0 gives about -171, outside the
    // scene.
    return {(p.x - (a.window_width - a.width) * 0.5f) * a.scene_width / a.width,
            (p.y - (a.window_height - a.height) * 0.5f) * a.scene_height / a.height};
}

KSPoint ren2win(KSPoint p) {
    const ShownArea a = shownArea();
    // The reverse of win2ren(): scale first, then add the bar. In the same window, x 512 becomes
    // 720 + 240 = 960.
    return {p.x * a.width / a.scene_width + (a.window_width - a.width) * 0.5f,
            p.y * a.height / a.scene_height + (a.window_height - a.height) * 0.5f};
}

int unify_sdlkey(int key) {
    // Some keyboard layouts report these keys as SDL "world" symbols.
    switch (key) {
    // The shortcuts in handleKeyDown() compare with the plain letters, so F, Q and R would fail on
    // such layouts without this. Other keys pass through unchanged.
    case SDLK_WORLD_3:
        return SDLK_f;
    case SDLK_WORLD_11:
        return SDLK_q;
    case SDLK_WORLD_12:
        return SDLK_w;
    case SDLK_WORLD_13:
        return SDLK_e;
    case SDLK_WORLD_14:
        return SDLK_r;
    default:
        return key;
    }
}
