#pragma once
// A loading screen, "data/scenes/loading.sg.xml" (a loading bar "loading_progress" on the menu's moor).
// No screen flow of the game shows it; it is there for loads that want a screen of their own.

#include "BaseScene.h"

class LoadingScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/loading.sg.xml";

    void init() override;
};
