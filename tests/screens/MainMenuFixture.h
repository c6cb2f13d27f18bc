#pragma once
// The main menu as the game shows it, on the game's own data folder (the screens, partials, levels and
// level list of the source tree; pictures and fonts are not needed), with a fresh director, an
// offscreen window, a private per-user folder and a fixed frame time of 1/60 s.

#include <gtest/gtest.h>

#include <string>

#include "MainMenuScene.h"
#include "support/TestSupport.h"

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The one menu, shown as `loadMainMenu` shows it (made the first time).
    MainMenuScene& open();
    // Runs main-loop iterations of 1/60 s.
    void frames(int count);
    // The text of a named object of the current scene, "(none)" when it has none or is missing.
    std::string text(const std::string& name);
    // Sets the text of a named input field of the current scene.
    void typeInto(const std::string& name, const std::string& text);
    static std::string root();

    UserFolderScope users;
};
