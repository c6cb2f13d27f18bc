#pragma once
// The common base of the game's screens: switching between them, the window and volume settings
// (loaded from and saved into the selected user's record, shown by the settings controls of any
// screen file) and tutorials shown once per player.
//
// Every instance operation is offered to the handlers of the screen files by name: "loadMainMenu",
// "lightClassicGame", "puzzleMap", "upgradesScreen", "setFullscreen", "setWindow", "setSmallWindow",
// "fullscreenChanged", "muteSound", "unmuteSound", "setVolume:", "setMusicVolume:",
// "setupWindowControl", "setupVolumeControl", "openMoreGames", "showTutorial:".
//
// The main menu and the game screen are made once and reused for every visit (`mainScene`,
// `gameScene`); they live until `releaseScenes`. The splash, logo and editor screens are made anew each
// time they are shown.

#include <string>

#include "scene/Scene.h"

class GameScene;
class MainMenuScene;

class BaseScene : public Scene {
public:
    void init() override;

    // ---- navigation (class operations: they act on the director's current scene) ----
    // Shows the main menu. The first time, the logo screen is shown (with the loading bar) while the
    // menu and the game screen are made; afterwards the menu is shown at once, on its start page, and
    // `reset` for the visit.
    static void loadMainMenu();
    // Starts the endless challenge ("classic") on the game screen.
    static void loadChallengeGame();
    // Starts the puzzle level `name` (a name of the level list) on the game screen.
    static void loadGameWithLevel(const std::string& name);
    // The one game screen, made at the first use.
    static const Ref<GameScene>& gameScene();
    // The one main menu, or nullptr before the first `loadMainMenu`.
    static MainMenuScene* mainScene();
    // A step of start-up in the log, once per run and step, with the time of the real-time clock in seconds,
    // so that the time a player waits can be measured from outside ("Start-up: first frame drawn at
    // 1760000000.123456 s").
    static void logStartupStep(const char* step);
    // Gives up the long-lived screens at once (at shutdown, and between tests; never during a frame).
    static void releaseScenes();
    // Makes the main menu and the game screen anew, in the language now selected: the screens in force
    // (one of them may be running the handler that asked for this) are given up at the end of the
    // main-loop iteration, the logo screen shows while the new ones load, and the new menu is shown on
    // its start page and returned.
    static MainMenuScene* reloadScreens();

    // ---- settings ----
    // Loads the users file and applies the selected user's window and volume settings to the director
    // (no user: fullscreen at the desktop size, volumes 0.8) and the player's language (Language.h).
    // Opens the window.
    static void loadCurrentUserSettings();
    // Stores the window mode, volumes and mute flag in the selected user's record and saves the users file.
    static void saveCurrentUserSettings();

    void puzzleMap();
    void upgradesScreen();
    void setFullscreen();
    void setWindow();
    void setSmallWindow();
    void fullscreenChanged();
    void muteSound();
    void unmuteSound();
    // Master volume from the text (a slider's value); both sound sliders show the volume in force, and
    // the mute box is checked exactly when the volume is 0. Not saved here.
    void setVolume(const std::string& value);
    void setMusicVolume(const std::string& value);
    void setupWindowControl();
    void setupVolumeControl();
    void openMoreGames();

    // ---- tutorials ----
    // Shows "data/partials/tutorial/NAME.xml" unless the selected user has seen it; it counts as seen
    // once the popup is shown or queued. A missing file leaves the tutorial unseen (offered again).
    void showTutorial(const std::string& name);

    // Shows a popup file as the screen's popups go (the game screen pauses its board first); false
    // when the file does not exist.
    virtual bool showPopup(const std::string& file);

protected:
    // For a screen's `activate`: mutes the sound when the window loses the focus (unless it is muted
    // already) and gives it back when the focus returns, if the loss of the focus muted it.
    void muteWhileInactive(bool active);

private:
    // The sound was muted by the loss of the window focus (not by the player).
    bool muted_by_focus = false;
};
