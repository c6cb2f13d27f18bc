// The main menu's achievements page, the credits roll, the settings and leave panels (with the choice of
// language) and leaving the game.

#include "MainMenuScene.h"

#include "Language.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "core/Color.h"
#include "core/KSLog.h"
#include "scene/AffineAnimation.h"
#include "widgets/Checkbox.h"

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
    setupLanguageControl();
    openPanel(*this, "settings_popup");
}

void MainMenuScene::setupLanguageControl() {
    DisplayObject* choice = getChildByName(LANGUAGE_CHOICE);
    if (choice == nullptr) {
        return;
    }
    // An installation that fixes the language leaves nothing to choose: the boxes show it, greyed.
    const bool fixed = Language::installationChoice().has_value();
    choice->setEnabled(!fixed);
    choice->setColor(KSMakeColor(fixed ? 0x80FFFFFFu : 0xFFFFFFFFu));
    const std::string shown = Director::currentLocaleName().value_or("");
    const std::string prefix = "language_";
    for (const auto& child : choice->children()) {
        if (auto* box = dynamic_cast<Checkbox*>(child.get());
            box != nullptr && box->name().starts_with(prefix)) {
            box->setChecked(box->name().substr(prefix.size()) == shown);
        }
    }
}

void MainMenuScene::setLanguage(const std::string& code) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user || Language::installationChoice() || !Language::isAvailable(code)) {
        KSLog("MainMenuScene: language %@ cannot be chosen", code);
        setupLanguageControl();
        return;
    }
    user->set(Language::RECORD_KEY, code);
    UserManager::saveUsers();
    if (!Language::applyForSelectedPlayer()) {
        setupLanguageControl();
        return;
    }
    // Every screen is made again in the new language; the player finds the settings open on the new menu.
    if (MainMenuScene* menu = reloadScreens()) {
        menu->settings_popup();
    }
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
