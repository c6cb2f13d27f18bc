// The main menu's house page: the house view with its upgrades and the shop.
//
// The house and its shop are not built yet. What the rest of the menu calls on this page is here, so
// that the page has one place to grow from: `setupItems` (each visit, and after a won level),
// `showItem` (the house's pictures), `switchToBuilding` (the house button) and `houseKey` (the house's
// development keys). Until the house exists the page shows its heading and its back button.

#include "MainMenuScene.h"

void MainMenuScene::setupItems() {
    // The house page: the bought upgrades in the house view, the money and the shop's panel.
}

void MainMenuScene::showItem(const std::string& /*name*/, bool /*immediately*/) {
    // The house page: the picture of an upgrade in the house view.
}

void MainMenuScene::switchToBuilding() {
    setState("building");
    showTutorial("meta");
}

bool MainMenuScene::houseKey(int /*code*/) {
    // The house page: F5 (development mode) empties the player's upgrades, F6 (cheats or development
    // mode) adds money.
    return false;
}
