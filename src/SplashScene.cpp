/*
 * Chains the splash states: the first frame starts the chain, each finished switch requests the
 * next, and the end of "default" sets a flag that frame turns into the main menu.
 */
#include "SplashScene.h"

#include "app/Director.h"

void SplashScene::init() {
    BaseScene::init();
    loadFromFile(SCREEN_FILE);
    first_frame = true;
}

void SplashScene::frame(float dt) {
    BaseScene::frame(dt);
    if (first_frame) {
        logStartupStep("first frame drawn");
        setState("visible");
        first_frame = false;
    }
    if (menu_due && !menu_opened) {
        menu_opened = true;
        loadMainMenu();
    }
}

void SplashScene::stateSwitchComplete() {
    BaseScene::stateSwitchComplete();
    // A switch ending before the first frame must not count, or the initial "default" could open
    // the menu.
    if (first_frame) {
        return;
    }
    const std::string& state = stateName();
    if (state == "visible") {
        setState("visible2");
    } else if (state == "visible2") {
        setState("default");
    } else if (state == "default") {
        menu_due = true;
    }
}

void SplashScene::buttonDown(int code, KSPoint point) {
    setState("default");
    BaseScene::buttonDown(code, point);
}
