// The main menu's achievements page, the credits roll, the settings and leave panels and leaving the
// game.

#include "MainMenuScene.h"

#include "app/Director.h"
#include "app/UserManager.h"
#include "scene/AffineAnimation.h"

namespace {
// Shows a panel of the screen file, growing out of the middle of the screen.
void openPanel(Scene& scene, const char* name) {
    DisplayObject* panel = scene.getChildByName(name);
    if (panel == nullptr) {
        return;
    }
    panel->setVisible(true);
    panel->setAnimation(AffineAnimation::initFromFile(Director::getPath(MainMenuScene::PANEL_ANIMATION)));
}
} // namespace

void MainMenuScene::setupAchivements() {
    DisplayObject* page = getChildByName("achivements");
    if (page == nullptr) {
        return;
    }
    // The badges of the last visit or player go first: each visit loads them afresh.
    page->clear();
    page->loadFromFile(ACHIEVEMENTS_FILE);
    PlistDictionaryRef user = UserManager::selectedUser();
    const PlistDictionaryRef& earned = user ? user->get("achivements").asDictionary() : PlistDictionaryRef();
    if (!earned) {
        return;
    }
    for (const auto& entry : *earned) {
        if (DisplayObject* badge = getChildByName(KSFormat("ach_%@", entry.first))) {
            badge->setState("achivement_available");
        }
    }
}

void MainMenuScene::showCredits() {
    if (DisplayObject* credits = getChildByName("credits")) {
        credits->reset();
    }
    setState("credits");
}

void MainMenuScene::settings_popup() {
    setupWindowControl();
    setupVolumeControl();
    openPanel(*this, "settings_popup");
}

void MainMenuScene::exit_popup() {
    openPanel(*this, "exit_popup");
}

void MainMenuScene::exit_popup_back() {
    if (DisplayObject* panel = getChildByName("exit_popup")) {
        panel->setVisible(false);
    }
}

void MainMenuScene::exit() {
    Director::close();
}
