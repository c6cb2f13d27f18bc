#pragma once
// The logo screen, "data/scenes/logo.sg.xml": what the director draws while the main menu and the game
// screen load the first time, with the loading bar "loading_progress" (a file without it still loads the
// menu, only without the bar).
//
// Operation offered by name: "main_menu" (a new main menu of its own becomes the current scene; the
// game's shared menu is `BaseScene::mainScene`).

#include "BaseScene.h"

class LogoScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/logo.sg.xml";

    void init() override;
    void frame(float dt) override;
    void main_menu();

private:
    bool drawn = false;
};
