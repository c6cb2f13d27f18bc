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
// The game screen is made once and reused for every level (`gameScene`); it lives until
// `releaseScenes`. Until the main menu has its own screen, the menu operations lead to the gallery of
// the game's look and feel.

#include <string>

#include "scene/Scene.h"

class GameScene;

class BaseScene : public Scene {
public:
    void init() override;

    // ---- navigation (class operations: they act on the director's current scene) ----
    // Shows the main menu.
    static void loadMainMenu();
    // Starts the endless challenge ("classic") on the game screen.
    static void loadChallengeGame();
    // Starts the puzzle level `name` (a name of the level list) on the game screen.
    static void loadGameWithLevel(const std::string& name);
    // The one game screen, made at the first use.
    static const Ref<GameScene>& gameScene();
    // Gives up the long-lived screens at once (at shutdown, and between tests; never during a frame).
    static void releaseScenes();

    // ---- settings ----
    // Loads the users file and applies the selected user's window and volume settings to the director
    // (no user: fullscreen at the desktop size, volumes 0.8). Opens the window.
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
};
