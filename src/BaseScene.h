#pragma once
// The common base of the game's screens: switching between them and the user's window and volume
// settings, loaded from and saved into the selected user's record.

#include "scene/Scene.h"

class BaseScene : public Scene {
public:
    // Loads the users file and applies the selected user's window and volume settings to the director
    // (no user: fullscreen at the desktop size, volumes 0.8). Opens the window.
    static void loadCurrentUserSettings();
    // Stores the window mode, volumes and mute flag in the selected user's record and saves the users file.
    static void saveCurrentUserSettings();
    // Shows the main menu.
    static void loadMainMenu();
};
