// The main menu's players: the first player's page, further players up to `MAX_USERS`, choosing and
// deleting a player, and the welcome card.

#include "MainMenuScene.h"

#include "Language.h"
#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSLog.h"
#include "text/Font.h"
#include "widgets/ItemList.h"
#include "widgets/TextInput.h"

namespace {
// The text of an input field ("" when it has none).
std::string inputText(Scene& scene, const char* name) {
    DisplayObject* input = scene.getChildByName(name);
    const std::string* text = input ? input->text() : nullptr;
    return text ? *text : std::string();
}

void clearInput(Scene& scene, const char* name) {
    if (DisplayObject* input = scene.getChildByName(name)) {
        input->clearText();
    }
}

// A new player keeps the language on the screens (another player's choice is made theirs).
void keepLanguageForNewPlayer() {
    if (PlistDictionaryRef user = UserManager::selectedUser()) {
        Language::keepForNewPlayer(*user);
        UserManager::saveUsers();
    }
}

// The name without the spaces and tabs around it.
std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}
} // namespace

void MainMenuScene::fillUserList() {
    if (auto* list = dynamic_cast<ItemList*>(getChildByName("userlist"))) {
        UserManager::fillList(*list);
    }
    if (DisplayObject* button = getChildByName("add_user_button")) {
        button->setEnabled(UserManager::count() < MAX_USERS);
    }
}

void MainMenuScene::showAddFirstUser() {
    setState("add_first_user");
    DisplayObject* input = getChildByName("first_username_input");
    if (input == nullptr) {
        return;
    }
    setFocus(input->self<DisplayObject>());
    // The computer's user name is proposed, as much of it as the field takes.
    std::u16string proposal = KSWideChars(Director::osUserName());
    if (auto* field = dynamic_cast<TextInput*>(input); field != nullptr && proposal.size() > field->limit()) {
        proposal.resize(field->limit());
    }
    input->setText(KSUtf8(proposal));
}

void MainMenuScene::addFirstUser() {
    const std::string name = inputText(*this, "first_username_input");
    if (name.empty()) {
        return;
    }
    UserManager::addUser(name);
    keepLanguageForNewPlayer();
    fillUserList();
    clearInput(*this, "first_username_input");
    setFocus(nullptr);
    setState("default");
    setupUserData();
    saveCurrentUserSettings();
}

void MainMenuScene::showAddUser() {
    if (UserManager::count() >= MAX_USERS) {
        return;
    }
    setState("add_user");
    if (DisplayObject* input = getChildByName("username_input")) {
        setFocus(input->self<DisplayObject>());
    }
}

void MainMenuScene::addUser() {
    const std::string name = trimmed(inputText(*this, "username_input"));
    KSLog("NEW USER NAME: %@", name);
    if (name.empty()) {
        return;
    }
    if (!UserManager::checkUserName(name)) {
        showPopup(USER_EXISTS_POPUP);
    } else {
        UserManager::addUser(name);
        keepLanguageForNewPlayer();
        fillUserList();
        clearInput(*this, "username_input");
        setupUserData();
        setState("users");
        saveCurrentUserSettings();
    }
    setFocus(nullptr);
}

void MainMenuScene::cancelAddUser() {
    clearInput(*this, "username_input");
    setFocus(nullptr);
    setState("users");
}

bool MainMenuScene::reloadForPlayersLanguage(const std::optional<std::string>& shown, const char* page) {
    // Nothing was shown in a language before (a menu made without start-up's choice): nothing to make again.
    if (!shown || Director::currentLocaleName() == shown) {
        return false;
    }
    // The player speaks another language: every screen is made again in it, and the new menu opens on
    // the page this one was showing (a player to choose, or the first player's name to give).
    if (MainMenuScene* menu = reloadScreens(); menu != nullptr && UserManager::selectedUser()) {
        menu->setState(page, 0.0f);
    }
    return true;
}

void MainMenuScene::selectUser(const std::string& name) {
    saveCurrentUserSettings();
    UserManager::selectUser(name);
    const std::optional<std::string> shown = Director::currentLocaleName();
    loadCurrentUserSettings();
    if (reloadForPlayersLanguage(shown, "users")) {
        return;
    }
    setupWindowControl();
    setupVolumeControl();
    setupUserData();
}

void MainMenuScene::deleteSelectedUser() {
    UserManager::deleteSelectedUser();
    closePopup();
    const std::optional<std::string> shown = Director::currentLocaleName();
    if (UserManager::selectedUser()) {
        fillUserList();
        setState("users");
        loadCurrentUserSettings();
        if (reloadForPlayersLanguage(shown, "users")) {
            return;
        }
        setupWindowControl();
        setupVolumeControl();
        setupUserData();
    } else {
        // Without a player the language is the installation's or the environment's again.
        if (Language::applyForSelectedPlayer() && reloadForPlayersLanguage(shown, "add_first_user")) {
            return;
        }
        fillUserList();
        showAddFirstUser();
    }
}

void MainMenuScene::setupWelcome() {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    if (DisplayObject* welcome = getChildByName("welcome_text")) {
        welcome->setText(Director::translateString("Welcome, %@", user->get("name").stringValue()));
    }
    if (DisplayObject* score = getChildByName("best_endless_score")) {
        // A player without a score sees what the screen file says, not the last player's score.
        const std::uint32_t best = PlayerProgress::bestEndlessScore();
        score->setText(best != 0 ? KSFormat("%i", best) : no_best_score_text);
    }
}
