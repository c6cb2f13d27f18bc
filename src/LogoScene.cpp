/*
 * Loads the logo screen, offers the step to the main menu by name and logs the first frame.
 */
#include "LogoScene.h"

#include "MainMenuScene.h"
#include "app/Director.h"

void LogoScene::init() {
    BaseScene::init();
    loadFromFile(SCREEN_FILE);
    registerOperation("main_menu", Operation([this] { main_menu(); }));
}

void LogoScene::frame(float dt) {
    BaseScene::frame(dt);
    // The flag limits the start-up step to one log entry per scene.
    if (!drawn) {
        drawn = true;
        logStartupStep("first frame drawn");
    }
}

void LogoScene::main_menu() {
    Director::setScene(DisplayObject::make<MainMenuScene>());
}
