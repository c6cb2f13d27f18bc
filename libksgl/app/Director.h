#pragma once
// The engine's single process-wide controller, on top of every layer: the window and its video mode,
// the renderer, the current scene, the main loop with its frame timing, the translation of input into
// button codes and scene coordinates, audio, data paths, string tables, fonts and loading progress.
// All operations are class-level; the one-time initialisation runs before the first of them takes
// effect. The director composes the services of the layers below (the data folder of the core, the
// renderer, the scene on screen and the loading progress of the scene layer, the fonts, the audio);
// its own state and theirs live in the running game's context, which `shutdown` takes down so that
// the next use starts afresh.

#include <SDL.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/KSGeometry.h"
#include "core/KSLog.h"
#include "core/KSObject.h"
#include "platform/ButtonName.h"
#include "scene/LoadingProgress.h"

class Audio;
class DirectorResources;
class DisplayObject;
class Font;
class GraphicsDevice;
class Render;
class Scene;

class Director {
public:
    // Scene size, window size and desktop size.
    static void setSize(KSSize size);
    static KSSize size();
    static KSSize windowSize();
    // The primary screen's size; the scene size when the video driver reports none.
    static KSSize desktopSize();

    // Creates the window (and, the first time, the renderer) or changes its mode.
    static void resizeWindow(KSSize size);
    static void resizeWindow(KSSize size, bool fullscreen);
    static void toggleFullscreen();
    // A window kept in memory on the software device (or no drawing at all with `draw` false), with
    // the renderer: for tests and tools that run the game without a display.
    static void openOffscreenWindow(KSSize window_size, bool draw = true);
    static bool fullscreen();

    // The main loop: runs until `close`.
    static void show();
    // Marks the loop as running and starts its clock (the first step of `show`), for drivers that run
    // the iterations themselves.
    static void startLoop();
    // One iteration of the main loop: events, frame time, one frame, samples, deferred releases.
    static void runIteration();
    static void close();
    static bool running();

    static void setScene(Ref<Scene> scene);
    static Scene* currentScene();
    static const Ref<Render>& render();
    static GraphicsDevice* device();
    static KSPoint mousePosition();
    // Seconds since the start (SDL ticks ÷ 1000, or the fixed clock when one is set).
    static float currentTime();
    // Replaces the frame time taken from the clock by a fixed one (0 restores the real clock).
    static void setFixedFrameTime(float seconds);

    static bool devMode();
    static void setDevMode(bool on);

    // Audio.
    static void playMusic(const std::string& file_name, bool loop);
    static void stopMusic();
    static void fadeOutMusicFor(float seconds);
    static void playSample(const std::string& file_name);
    static void playSamples();
    static void muteSound(bool mute);
    static bool soundMuted();
    static float masterVolume();
    static float unmutedVolume();
    static void setMasterVolume(float volume);
    static float musicVolume();
    static void setMusicVolume(float volume);
    static Audio& audio();

    // Paths, names and string tables.
    static void setBaseDataPath(std::string_view path);
    static std::string baseDataPath();
    static std::string getPath(std::string_view relative);
    static std::string getUserPath(std::string_view name);
    static std::string applicationSupportDirectory();
    static void setAppName(std::string_view name);
    static void setAppName(std::string_view name, std::string_view folder_name);
    static std::string appName();
    static std::string appDirName();
    static std::string osUserName();
    static void openUrl(const std::string& address);
    static void loadLocale(std::string_view code, const std::string& path);
    static void setLocale(std::string_view code);
    static std::optional<std::string> currentLocaleName();
    static std::string translateString(std::string_view text);
    static std::string translateString(std::string_view text, const KSFormatArg& value);
    // A text showing a count, in the plural form the selected language gives the count
    // (DataFolder::translatePlural).
    static std::string translatePlural(std::string_view key, std::int64_t count);
    // Whether a string table of `code` was loaded and can be selected.
    static bool hasLocale(std::string_view code);
    static DirectorResources& resources();

    // Fonts, cached by file name for the running game.
    static Ref<Font> getFont(const std::string& file_name);
    static void clearFontCache();

    // Loading progress.
    static void loadSceneSizes();
    static void saveSceneSizes();
    static void startProgress(const std::string& progress_name, const std::string& scene_name);
    static void incrementProgress();
    static void endProgress();
    static LoadingProgress& progress();

    // Input of one SDL event, as the main loop hands it on (for drivers that feed events themselves).
    static void handleEvent(const SDL_Event& event);

    // Ends the running game: its whole state goes (every layer's caches, registries and services), and
    // the next operation runs the one-time initialisation again.
    static void shutdown();
};

// Window pixels → scene coordinates (the inverse of the renderer's projection, bars included).
KSPoint win2ren(KSPoint window_point);
// Scene coordinates → window pixels.
KSPoint ren2win(KSPoint scene_point);
// Key presses of some keyboard layouts arrive as SDL "world" symbols: 163 → 'f', 171 → 'q', 172 → 'w',
// 173 → 'e', 174 → 'r'; every other value is unchanged.
int unify_sdlkey(int key);
