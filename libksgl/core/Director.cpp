/*
 * Keeps the running game's state in one object, built together with SDL on first use, and drives
 * the game from it. Each loop iteration hands SDL events to the current scene, measures the
 * elapsed time, lets the scene advance and draw between the render's begin and end, then starts
 * planned samples and frees released objects. Window changes keep the device and the render in
 * step, and the loading progress draws extra frames while objects load. Audio, resource and font
 * calls are passed on to their parts of the state.
 */
#include "core/Director.h"

#include <SDL_image.h>
#include <cstdlib>
#include <map>
#include <memory>

#include "audio/DirectorAudio.h"
#include "core/DirectorResources.h"
#include "core/KSFile.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "render/d3d_bridge.h"
#include "scene/Scene.h"
#include "text/FontCache.h"

namespace {

// The size field is the scene's own coordinate space and window_size the size asked of the video
// mode. They may differ, and win2ren and ren2win convert between them.
struct WindowState {
    std::unique_ptr<GraphicsDevice> device;
    Ref<Render> render;
    KSSize size{800.0f, 600.0f};
    KSSize window_size{800.0f, 600.0f};
    KSSize desktop_size;
    KSSize saved_window_size{800.0f, 600.0f};
    bool fullscreen = false;
    bool icon_set = false;
};

struct LoopState {
    Ref<Scene> current_scene;
    bool running = false;
    // Milliseconds on the clock that ticks() reads; the next frame's time is counted from here.
    std::uint32_t prev_time = 0;
    KSPoint mouse_position;
    float fixed_frame_time = 0.0f; // 0: frame time from the clock
    // Kept as a double so fractions of a millisecond add up: steps of 1/60 s read 16, 33 and 50
    // ms, where adding truncated steps would give 48 after the third.
    double fixed_clock_ms = 0.0;
};

// A progress is running exactly while current_scene_name has a value. The bar is held weakly, so a
// scene that goes away during loading takes its bar with it.
struct ProgressState {
    std::optional<std::string> current_scene_name;
    std::uint32_t current_scene_size = 0;
    std::uint32_t loaded_objects_count = 0;
    WeakRef<DisplayObject> current_progress;
    bool first_object = false;
};

struct DirectorState {
    DirectorResources resources;
    DirectorAudio audio;
    WindowState window;
    LoopState loop;
    ProgressState progress;
    FontCache fonts;
    bool dev_mode = false;
    bool sdl_started = false;

    // The order matters. The scene is let go and the release list drained while fonts, render and
    // device still exist for the objects destroyed there. The bridge is cleared before the device
    // is freed, so it holds no dangling pointer. The remaining members, audio and resources among
    // them, go after this body.
    ~DirectorState() {
        loop.current_scene.reset();
        KSDrainReleaseList();
        fonts.clear();
        window.render.reset();
        setD3DDevice(nullptr);
        window.device.reset();
    }
};

// Null until state() is first called, and again after shutdown; a later state() call would then
// build everything anew.
std::unique_ptr<DirectorState>& statePointer() {
    static std::unique_ptr<DirectorState> state;
    return state;
}

// Runs once for each state built. The zero passed to setenv keeps a value the user already has in
// the environment. A failed SDL_Init is logged and the game goes on without video, with a desktop
// size of 0 x 0.
void initialize(DirectorState& s) {
    s.resources.loadSceneSizes();
    // Centre new windows on the screen.
    ::setenv("SDL_VIDEO_CENTERED", "1", 0);
    s.sdl_started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0;
    if (!s.sdl_started) {
        KSLog("SDL_Init: %s", SDL_GetError());
    }
    SDL_EnableUNICODE(1);
    KSLog("Director initialize");
    // Before the first video mode is set, SDL reports the desktop's size here; afterwards it would
    // report the window's, so this must come before a window is opened.
    const SDL_VideoInfo* info = s.sdl_started ? SDL_GetVideoInfo() : nullptr;
    int width = info ? info->current_w : 0;
    int height = info ? info->current_h : 0;
    KSLog("VideoInfo: %i x %i", width, height);
    s.window.desktop_size = KSMakeSize(static_cast<float>(width), static_cast<float>(height));
    KSLog("Desktop Size: %f x %f", s.window.desktop_size.width, s.window.desktop_size.height);
    s.audio.open();
}

DirectorState& state() {
    auto& pointer = statePointer();
    if (!pointer) {
        // The pointer is stored before initialize runs, so code called from there that asks for
        // the state gets this object instead of starting a second one.
        pointer = std::make_unique<DirectorState>();
        initialize(*pointer);
    }
    return *pointer;
}

// The game's clock in milliseconds. With a fixed frame time it stands still within an iteration
// and moves on when runIteration adds the next step.
std::uint32_t ticks() {
    DirectorState& s = state();
    if (s.loop.fixed_frame_time > 0.0f) {
        return static_cast<std::uint32_t>(s.loop.fixed_clock_ms);
    }
    return SDL_GetTicks();
}

// The pointer's position now, in scene coordinates.
KSPoint readPointer() {
    SDL_PumpEvents();
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return win2ren(KSMakePoint(static_cast<float>(x), static_cast<float>(y)));
}

void setWindowIcon() {
    // Without a readable icon file the window keeps the default icon.
    SDL_Surface* icon = IMG_Load(Director::getPath("data/gfx/icon.png").c_str());
    if (icon != nullptr) {
        SDL_WM_SetIcon(icon, nullptr);
        SDL_FreeSurface(icon);
    }
}

} // namespace

// ---- sizes and window ----

void Director::setSize(KSSize size) { state().window.size = size; }
KSSize Director::size() { return state().window.size; }
KSSize Director::windowSize() { return state().window.window_size; }

KSSize Director::desktopSize() {
    const WindowState& w = state().window;
    // Without a known desktop the scene's size stands in, so toggleFullscreen still has a usable
    // size to ask for.
    if (w.desktop_size.width <= 0.0f || w.desktop_size.height <= 0.0f) {
        return w.size;
    }
    return w.desktop_size;
}

void Director::resizeWindow(KSSize size) { resizeWindow(size, false); }

// Opens the window on the first call and changes its mode on later ones. Textures are dumped
// before the mode changes and restored after the device and the projection are set up again,
// because a mode change can lose what the graphics context holds.
void Director::resizeWindow(KSSize size, bool fullscreen) {
    DirectorState& s = state();
    WindowState& w = s.window;
    if (w.render) {
        w.render->dumpTextures();
    }
    w.fullscreen = fullscreen;
    w.window_size = size;
    if (fullscreen) {
        w.saved_window_size = w.size;
    } else {
        w.saved_window_size = size;
        // The desktop less room for panels and the window's title bar; no limit when the driver
        // reports no desktop (headless).
        if (w.desktop_size.width > 0.0f && w.desktop_size.height > 0.0f) {
            const float usable_width = w.desktop_size.width;
            const float usable_height = w.desktop_size.height - 80.0f;
            KSLog("SPI_GETWORKAREA returns: %fx%f", usable_width, usable_height);
            if (w.window_size.height > usable_height) {
                // The width is scaled first because it needs the old height. On a desktop 1080
                // high, 1000 is usable, so an 800 x 1200 window becomes about 667 x 1000. The
                // width itself is not limited.
                w.window_size.width = w.window_size.width / w.window_size.height * usable_height;
                w.window_size.height = usable_height;
            }
        }
        KSLog("window_size: %fx%f", w.window_size.width, w.window_size.height);
    }
    const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // The flag is set just when video is up, so a call without video leaves the icon for a later
    // one.
    if (!w.icon_set && video) {
        w.icon_set = true;
        setWindowIcon(); // SDL takes the icon only before the first video mode
    }
    const int width = static_cast<int>(w.window_size.width);
    const int height = static_cast<int>(w.window_size.height);
    // The device is created once and then reused, so the pointer given to the bridge stays valid
    // across mode changes. If creation fails the bridge gets null and the next call tries again.
    if (!w.device) {
        w.device = GraphicsDevice::createWithVideoMode(width, height, fullscreen);
        if (w.device) {
            KSLog("graphics device: %s", w.device->name());
        }
        setD3DDevice(w.device.get());
    } else if (!w.device->setVideoMode(width, height, fullscreen)) {
        KSLog("SDL_SetVideoMode failed: %s", SDL_GetError());
    }
    if (video) {
        const std::string title = s.resources.appName();
        SDL_WM_SetCaption(title.c_str(), title.c_str());
    }
    if (w.render) {
        // The scene's size may have changed through setSize since the last call, so both sizes are
        // passed again.
        w.render->setOrtho(w.size, w.window_size);
        w.render->restoreTextures();
    } else {
        w.render = Render::init(w.size, w.window_size);
    }
    KSLog("create_window end");
}

// Replaces the window's device with an offscreen one, which draws in software or not at all. The
// old render is dropped and the bridge cleared before the old device is destroyed by the
// assignment, so neither is left pointing at it.
void Director::openOffscreenWindow(KSSize window_size, bool draw) {
    WindowState& w = state().window;
    w.render.reset();
    setD3DDevice(nullptr);
    w.window_size = window_size;
    w.fullscreen = false;
    w.device = GraphicsDevice::createOffscreen(draw ? GraphicsDevice::Kind::Soft : GraphicsDevice::Kind::Null,
                                               static_cast<int>(window_size.width), static_cast<int>(window_size.height));
    // Without pacing the frames need not wait for a display rate.
    w.device->setPacing(false);
    setD3DDevice(w.device.get());
    w.render = Render::init(w.size, w.window_size);
}

void Director::toggleFullscreen() {
    if (state().window.fullscreen) {
        resizeWindow(state().window.saved_window_size, false);
    } else {
        resizeWindow(desktopSize(), true);
    }
}

bool Director::fullscreen() { return state().window.fullscreen; }

const Ref<Render>& Director::render() { return state().window.render; }
GraphicsDevice* Director::device() { return state().window.device.get(); }

// ---- main loop ----

void Director::show() {
    startLoop();
    while (state().loop.running) {
        runIteration();
    }
}

void Director::startLoop() {
    LoopState& loop = state().loop;
    loop.running = true;
    // Restarts the measurement, so time spent before the loop is not counted in the first frame.
    loop.prev_time = ticks();
}

// One turn of the loop, also usable without show(). Events come first, so the scene's frame
// already sees this turn's input. Nothing is drawn without a render, but the scene still advances.
void Director::runIteration() {
    DirectorState& s = state();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    float dt;
    if (s.loop.fixed_frame_time > 0.0f) {
        // The clock moves before the scene runs, so currentTime() within the frame already
        // includes this step: at 0.25 s a frame, the third frame reads 0.75.
        s.loop.fixed_clock_ms += static_cast<double>(s.loop.fixed_frame_time) * 1000.0;
        dt = s.loop.fixed_frame_time;
        s.loop.prev_time = ticks();
    } else {
        const std::uint32_t now = SDL_GetTicks();
        // The unsigned difference stays right when SDL's 32-bit millisecond counter wraps round to
        // zero.
        dt = static_cast<float>(now - s.loop.prev_time) / 1000.0f;
        s.loop.prev_time = now;
    }
    Render* r = s.window.render.get();
    if (r != nullptr) {
        r->begin();
    }
    // The local reference keeps the scene alive until its frame returns, even if the frame sets
    // another scene.
    if (Ref<Scene> scene = s.loop.current_scene) {
        scene->frame(dt);
    }
    if (r != nullptr) {
        r->end();
    }
    // Comes after the scene's frame, so samples planned in it start in the same iteration.
    s.audio.playSamples();
    // By now no scene or event handler called from this iteration is still running, so objects
    // waiting to be released can be destroyed.
    KSDrainReleaseList();
}

void Director::close() { state().loop.running = false; }
bool Director::running() { return state().loop.running; }

void Director::setScene(Ref<Scene> scene) {
    LoopState& loop = state().loop;
    // The outgoing scene may be the one whose handler is calling, so it is handed to the release
    // list instead of being destroyed here.
    KSReleaseLater(std::move(loop.current_scene));
    loop.current_scene = std::move(scene);
}

Scene* Director::currentScene() { return state().loop.current_scene.get(); }
KSPoint Director::mousePosition() { return state().loop.mouse_position; }
float Director::currentTime() { return static_cast<float>(ticks()) / 1000.0f; }

void Director::setFixedFrameTime(float seconds) {
    LoopState& loop = state().loop;
    loop.fixed_frame_time = seconds > 0.0f ? seconds : 0.0f;
    loop.fixed_clock_ms = 0.0;
    // Taken after the switch, so prev_time belongs to the clock now in use; a time left from the
    // other clock would give a wrong difference.
    loop.prev_time = ticks();
}

bool Director::devMode() { return state().dev_mode; }
void Director::setDevMode(bool on) { state().dev_mode = on; }

// Translates one SDL event into calls on the current scene. Each call takes its own reference to
// the scene, so a handler may replace it without destroying it under the call.
void Director::handleEvent(const SDL_Event& event) {
    DirectorState& s = state();
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // Gains and losses of keyboard focus alone reach the scene; changes of mouse focus or of
        // the minimised state do not.
        if ((event.active.state & SDL_APPINPUTFOCUS) != 0) {
            if (Ref<Scene> scene = s.loop.current_scene) {
                scene->activate(event.active.gain != 0);
            }
        }
        break;
    case SDL_KEYDOWN: {
        SDL_PumpEvents();
        const int key = unify_sdlkey(event.key.keysym.sym);
        const std::uint16_t ch = event.key.keysym.unicode;
        KSLog("KEYDOWN: %s %c", SDL_GetKeyName(static_cast<SDLKey>(key)), ch);
        const KSPoint point = readPointer();
        if (Ref<Scene> scene = s.loop.current_scene) {
            scene->buttonDown(key, point);
        }
        // SDL fills in the character because initialize enabled Unicode; keys that produce none,
        // such as arrows, give 0. The scene is looked up again, so if buttonDown changed it, the
        // new one gets the character.
        if (ch != 0) {
            if (Ref<Scene> scene = s.loop.current_scene) {
                scene->character(ch);
            }
        }
        const SDLMod mod = event.key.keysym.mod;
        const bool meta = (mod & KMOD_META) != 0;
        const bool alt = (mod & KMOD_ALT) != 0;
        // The shortcuts are tested after the scene has had the key, so it receives these presses
        // as well. Closing just clears the running flag: the current iteration still finishes.
        if (meta && key == kbQ) {
            close();
        } else if (alt && key == kbF4) {
            close();
        } else if ((meta && key == 102) || (alt && (key == kbReturn || key == kbEnter))) {
            toggleFullscreen();
            if (Ref<Scene> scene = s.loop.current_scene) {
                scene->callOperation("fullscreenChanged");
            }
        } else if ((alt || meta) && key == 114 && s.dev_mode) {
            if (Ref<Scene> scene = s.loop.current_scene) {
                scene->reload();
                scene->reset();
            }
        }
        break;
    }
    case SDL_KEYUP: {
        const KSPoint point = readPointer();
        if (Ref<Scene> scene = s.loop.current_scene) {
            scene->buttonUp(event.key.keysym.sym, point);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        const KSPoint point = readPointer();
        // Stored before the scene is told, so a handler that asks mousePosition() gets the new
        // point.
        s.loop.mouse_position = point;
        if (Ref<Scene> scene = s.loop.current_scene) {
            scene->mouseMove(point);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Only the three buttons have codes; the wheel (buttons 4 and 5) reaches nobody.
        int code;
        switch (event.button.button) {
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
        if (Ref<Scene> scene = s.loop.current_scene) {
            // Mouse buttons take the same path as keys, so a scene tells them apart by the code
            // alone.
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                scene->buttonDown(code, point);
            } else {
                scene->buttonUp(code, point);
            }
        }
        break;
    }
    case SDL_VIDEOEXPOSE:
        if (s.window.device) {
            s.window.device->invalidate(); // the window's picture was lost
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

DirectorAudio& Director::audio() { return state().audio; }
// The calls below reach the audio through state(), so the first of them also builds the state and
// starts SDL if nothing has done so yet.
void Director::playMusic(const std::string& file_name, bool loop) { audio().playMusic(file_name, loop); }
void Director::stopMusic() { audio().stopMusic(); }
void Director::fadeOutMusicFor(float seconds) { audio().fadeOutMusicFor(seconds); }
void Director::playSample(const std::string& file_name) { audio().playSample(file_name); }
void Director::playSamples() { audio().playSamples(); }
void Director::muteSound(bool mute) { audio().muteSound(mute); }
bool Director::soundMuted() { return audio().soundMuted(); }
float Director::masterVolume() { return audio().masterVolume(); }
void Director::setMasterVolume(float volume) { audio().setMasterVolume(volume); }
float Director::musicVolume() { return audio().musicVolume(); }
void Director::setMusicVolume(float volume) { audio().setMusicVolume(volume); }

// ---- resources ----

DirectorResources& Director::resources() { return state().resources; }

void Director::setBaseDataPath(std::string_view path) { resources().setBaseDataPath(path); }
std::string Director::baseDataPath() { return resources().baseDataPath(); }
std::string Director::getPath(std::string_view relative) { return resources().getPath(relative); }
std::string Director::getUserPath(std::string_view name) { return resources().getUserPath(name); }
std::string Director::applicationSupportDirectory() { return resources().applicationSupportDirectory(); }
void Director::setAppName(std::string_view name) { resources().setAppName(name); }
void Director::setAppName(std::string_view name, std::string_view folder_name) {
    resources().setAppName(name, folder_name);
}
std::string Director::appName() { return resources().appName(); }
std::string Director::appDirName() { return resources().appDirName(); }
// This call and openUrl go to static functions and work without building the state.
std::string Director::osUserName() { return DirectorResources::osUserName(); }
void Director::openUrl(const std::string& address) { DirectorResources::openUrl(address); }
void Director::loadLocale(std::string_view code, const std::string& path) { resources().loadLocale(code, path); }
void Director::setLocale(std::string_view code) { resources().setLocale(code); }
std::optional<std::string> Director::currentLocaleName() { return resources().currentLocaleName(); }
std::string Director::translateString(std::string_view text) { return resources().translateString(text); }
std::string Director::translateString(std::string_view text, const KSFormatArg& value) {
    return resources().translateString(text, value);
}

Ref<Font> Director::getFont(const std::string& file_name) { return state().fonts.get(file_name); }
// References handed out by getFont are separate from the cache's, so a font still in use outlives
// the clearing.
void Director::clearFontCache() { state().fonts.clear(); }

// ---- loading progress ----

void Director::loadSceneSizes() { resources().loadSceneSizes(); }
void Director::saveSceneSizes() { resources().saveSceneSizes(); }

void Director::startProgress(const std::string& progress_name, const std::string& scene_name) {
    DirectorState& s = state();
    ProgressState& p = s.progress;
    if (p.current_scene_name) {
        return; // progresses do not nest
    }
    p.current_scene_name = scene_name;
    // The count stored by an earlier load of this scene serves as the estimate of how many objects
    // will come.
    p.current_scene_size = static_cast<std::uint32_t>(s.resources.sceneSizes().get(scene_name).intValue());
    p.current_progress.reset();
    if (Ref<Scene> scene = s.loop.current_scene) {
        if (DisplayObject* bar = scene->getChildByName(progress_name)) {
            // The child is found as a plain pointer; going through its own weak pointer gives a
            // reference that shares ownership, from which the weak one is made.
            p.current_progress = std::static_pointer_cast<DisplayObject>(bar->weak_from_this().lock());
        }
    }
    p.loaded_objects_count = 0;
    p.first_object = true;
}

// Counts one loaded object, moves the bar and sometimes draws a frame, since the main loop does
// not run while loading blocks it. Does nothing outside a progress.
void Director::incrementProgress() {
    DirectorState& s = state();
    ProgressState& p = s.progress;
    if (!p.current_scene_name) {
        return;
    }
    p.loaded_objects_count += 1;
    // Keeps the bar below full until endProgress. With an estimate of 3, the bar shows 1/3, 2/3,
    // then 3/4 and 4/5 as the estimate grows. It also keeps the divisor above zero for a scene
    // with no stored count.
    if (p.loaded_objects_count >= p.current_scene_size) {
        p.current_scene_size = p.loaded_objects_count + 1;
    }
    if (Ref<DisplayObject> bar = p.current_progress.lock()) {
        if (auto* display = dynamic_cast<KSProgressDisplay*>(bar.get())) {
            display->setValue(static_cast<float>(p.loaded_objects_count) / static_cast<float>(p.current_scene_size));
        }
    }
    const std::uint32_t now = ticks();
    const float f = static_cast<float>(now - s.loop.prev_time) / 1000.0f;
    // The first object draws at once, so the bar appears early; later ones draw when more than 20
    // ms passed since the previous object. With a fixed frame time the clock stands still here, so
    // the first alone draws.
    if (f > 0.02f || p.first_object) {
        p.first_object = false;
        if (Render* r = s.window.render.get()) {
            r->begin();
            if (Ref<Scene> scene = s.loop.current_scene) {
                scene->frame(f);
            }
            r->end();
        }
    }
    // Moved on even when nothing was drawn, so the loading time up to here is not added to the
    // next frame of the main loop.
    s.loop.prev_time = now;
}

void Director::endProgress() {
    DirectorState& s = state();
    ProgressState& p = s.progress;
    if (!p.current_scene_name) {
        return;
    }
    if (Ref<DisplayObject> bar = p.current_progress.lock()) {
        if (auto* display = dynamic_cast<KSProgressDisplay*>(bar.get())) {
            display->setValue(1.0f);
        }
    }
    p.current_progress.reset();
    KSLog("endProgress called %@ %i", *p.current_scene_name, p.current_scene_size);
    // The stored value is the estimate as it stands, which is one more than the count when the
    // estimate was reached: 3 objects against 3 store 4, and the next load of 3 leaves 4
    // unchanged.
    s.resources.sceneSizes().set(*p.current_scene_name, static_cast<std::int64_t>(p.current_scene_size));
    KSLog("sceneSizes: %@", PlistValue(std::make_shared<PlistDictionary>(s.resources.sceneSizes())));
    // Ends the progress; until this, startProgress returns without effect.
    p.current_scene_name.reset();
    // Outside dev mode the new count stays in memory.
    if (s.dev_mode) {
        s.resources.saveSceneSizes();
    }
}

void Director::shutdown() {
    auto& pointer = statePointer();
    if (!pointer) {
        return;
    }
    // Read before the state is destroyed. The state must go before SDL_Quit, because its device
    // and audio may still call SDL while they are torn down.
    const bool started = pointer->sdl_started;
    pointer.reset();
    if (started) {
        SDL_Quit();
    }
}

// ---- coordinates and keys ----

namespace {
// The part of the window that shows the scene: uniformly scaled and centred, with bars on two sides.
struct ShownArea {
    float scene_width, scene_height, window_width, window_height, width, height;
};

// Fits the scene into the window with its proportions kept. An 800 x 600 scene in a 1920 x 1080
// window is shown 1440 x 1080, with bars of 240 at the left and right. Scene and window sizes must
// be above zero, as both are divided by.
ShownArea shownArea() {
    const WindowState& w = state().window;
    ShownArea a{w.size.width, w.size.height, w.window_size.width, w.window_size.height, 0.0f, 0.0f};
    const float k = a.scene_width / a.scene_height;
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

// Takes off the bar, then scales. In the example of shownArea, x = 960 gives (960 - 240) * 800 /
// 1440 = 400. A point on a bar is not clamped: x = 0 gives about -133.
KSPoint win2ren(KSPoint p) {
    const ShownArea a = shownArea();
    return {(p.x - (a.window_width - a.width) * 0.5f) * a.scene_width / a.width,
            (p.y - (a.window_height - a.height) * 0.5f) * a.scene_height / a.height};
}

// The inverse of win2ren: scales first, then adds the bar, so 400 goes back to 960.
KSPoint ren2win(KSPoint p) {
    const ShownArea a = shownArea();
    return {p.x * a.width / a.scene_width + (a.window_width - a.width) * 0.5f,
            p.y * a.height / a.scene_height + (a.window_height - a.height) * 0.5f};
}

// Gives five key codes the code of another key, so both count as one key. Code 163 becomes 102,
// for example, and so toggles fullscreen together with Meta just as 102 does. Other codes pass
// unchanged.
int unify_sdlkey(int key) {
    switch (key) {
    case 163:
        return 102;
    case 171:
        return 113;
    case 172:
        return 119;
    case 173:
        return 101;
    case 174:
        return 114;
    default:
        return key;
    }
}
