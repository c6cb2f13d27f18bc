/*
 * Puts the main menu on screen and keeps it in step with the selected player. `init` binds the
 * screen's operation names to methods, then runs `reload`, which replaces the screen's objects and
 * the shop's tables, and `reset`, which refills the pages on each visit. While the menu is up,
 * `frame` reports trouble with the players' file and `buttonDown` hands Escape to `goBack`.
 */
#include "MainMenuScene.h"

#include "GalleryScene.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSFile.h"
#include "core/KSLog.h"

void MainMenuScene::init() {
    BaseScene::init();
    // Emptied first so that a second `init` would not list the upgrades twice. The list holds
    // upgrade1 to upgrade24; upgrade0, the base picture that `reset` shows, is not in it.
    all_items.clear();
    for (int i = 1; i <= 24; ++i) {
        all_items.push_back(KSFormat("upgrade%i", i));
    }

    // Names ending in a colon pass the handler's text to the method. The lambdas hold a bare
    // `this`, so none may be called once the scene is destroyed.
    registerOperation("fillUserList", Operation([this] { fillUserList(); }));
    registerOperation("showAddFirstUser", Operation([this] { showAddFirstUser(); }));
    registerOperation("addFirstUser", Operation([this] { addFirstUser(); }));
    registerOperation("showAddUser", Operation([this] { showAddUser(); }));
    registerOperation("addUser", Operation([this] { addUser(); }));
    registerOperation("cancelAddUser", Operation([this] { cancelAddUser(); }));
    registerOperation("selectUser:",
                      OperationWithArg([this](const HandlerArg& arg) { selectUser(arg.text); }));
    registerOperation("deleteSelectedUser", Operation([this] { deleteSelectedUser(); }));
    registerOperation("setLevel:", OperationWithArg([this](const HandlerArg& arg) { setLevel(arg.text); }));
    registerOperation("startGame", Operation([this] { startGame(); }));
    registerOperation("showCredits", Operation([this] { showCredits(); }));
    registerOperation("settings_popup", Operation([this] { settings_popup(); }));
    registerOperation("setLanguage:",
                      OperationWithArg([this](const HandlerArg& arg) { setLanguage(arg.text); }));
    registerOperation("setupLanguageControl", Operation([this] { setupLanguageControl(); }));
    registerOperation("exit_popup", Operation([this] { exit_popup(); }));
    registerOperation("exit_popup_back", Operation([this] { exit_popup_back(); }));
    registerOperation("exit", Operation([this] { exit(); }));
    registerOperation("switchToBuilding", Operation([this] { switchToBuilding(); }));
    registerOperation("showItem:", OperationWithArg([this](const HandlerArg& arg) { showItem(arg.text); }));
    registerHouseOperations();

    // `reset` looks up the objects it fills by name, and they exist only after `reload`.
    reload();
    reset();
}

void MainMenuScene::reload() {
    // A second load (the development reload) replaces the screen's objects instead of adding a second set.
    clear();
    // The chosen stop goes with the old objects: until `setupMap` chooses again, `startGame`
    // returns without starting anything.
    selectedLevelName.reset();
    loadFromFile(SCREEN_FILE, "loading_progress");
    BaseScene::reload();
    // Must be read before `setupWelcome` writes a player's score into the same object, or that
    // score would be kept as the "no score" text.
    const std::string* none =
        getChildByName("best_endless_score") ? getChildByName("best_endless_score")->text() : nullptr;
    no_best_score_text = none ? *none : std::string();

    // The shop's tables, read from the working directory as they are; one that cannot be read leaves its
    // field empty (prices and positions 0, no requirements).
    item_prices = PropertyList::readDictionary("data/item_prices.xml");
    item_positions = PropertyList::readDictionary("data/item_positions.xml");
    item_requirements = PropertyList::readDictionary("data/item_requirements.xml");
    shop_.loadTables(item_prices, item_positions, item_requirements);
}

void MainMenuScene::reset() {
    BaseScene::reset();
    for (const char* panel : {"settings_popup", "exit_popup"}) {
        if (DisplayObject* object = getChildByName(panel)) {
            object->setVisible(false);
        }
    }
    UserManager::loadUsers();
    fillUserList();
    showItem("upgrade0", true);
    if (UserManager::selectedUser()) {
        setupUserData();
    } else {
        // The pages stay unfilled here; `addFirstUser` calls `setupUserData` once a name is given.
        showAddFirstUser();
    }
    setupVolumeControl();
    setupWindowControl();
    if (KSFileExists(Director::getPath(MUSIC))) {
        Director::playMusic(Director::getPath(MUSIC), true);
    } else {
        KSLog("MainMenuScene: no music file %@", MUSIC);
    }
}

void MainMenuScene::frame(float dt) {
    BaseScene::frame(dt);
    if (std::optional<std::string> folder = UserManager::takeSaveProblem()) {
        if (showPopup(SAVE_PROBLEM_POPUP) && currentPopupFile() == SAVE_PROBLEM_POPUP) {
            if (DisplayObject* text = getChildByName("save_problem_folder")) {
                text->setText(*folder);
            }
        }
    }
    if (UserManager::takeRestoredFromBackup()) {
        showPopup(USERS_RESTORED_POPUP); // after the popup on screen, if there is one
    }
    // `reset` leaves the flag alone, so the step is logged once per menu object, not on each
    // visit.
    if (first_frame) {
        first_frame = false;
        logStartupStep("main menu ready");
    }
}

void MainMenuScene::setupUserData() {
    setupWelcome();
    setupMap();
    setupAchivements();
    setupItems();
    setupCurrentLevelAndChallenge();
}

void MainMenuScene::buttonDown(int code, KSPoint point) {
    if (code == kbF4 && Director::devMode()) {
        setState("map");
    } else if (code == kbF7 && Director::devMode()) {
        // The gallery of the look and feel, for reviewing the art; its way back is the menu.
        GalleryScene::open();
        return;
    } else if (code == kbEscape) {
        goBack();
    } else {
        houseKey(code);
    }
    // An F7 that opened the gallery has already returned; the other keys get here, even those
    // handled above. Outside development mode F4 and F7 are offered to `houseKey` first.
    BaseScene::buttonDown(code, point);
}

// Undoes one layer per call, topmost first. With a single popup over the settings panel on the
// "users" page, the first call closes the popup, the second hides the panel, the third shows
// "default" and the fourth opens the leave panel.
bool MainMenuScene::goBack() {
    if (currentPopup() != nullptr) {
        closePopup();
        return true;
    }
    for (const char* panel : {"exit_popup", "settings_popup"}) {
        DisplayObject* object = getChildByName(panel);
        if (object != nullptr && object->visible()) {
            object->setVisible(false);
            return true;
        }
    }
    const std::string& page = stateName();
    // Goes through `cancelAddUser` because a bare change of state would leave the half-typed name
    // and the focus in the input field.
    if (page == "add_user") {
        cancelAddUser();
    } else if (page == "users" || page == "map" || page == "achivements" || page == "credits" ||
               page == "building") {
        setState("default");
    } else if (page == "default" || page == "add_first_user") {
        // Nothing is behind the start page: Escape asks whether to leave, as the leave button does.
        exit_popup();
    } else if (page == "upgrade_popup" && offersOperation("cancelBuyItem")) {
        // A page of the house's own (the purchase popup) goes back the house's way.
        callOperation("cancelBuyItem");
    } else {
        // Reached in a state not listed above, or in "upgrade_popup" when "cancelBuyItem" is not
        // registered; the page stays as it is.
        return false;
    }
    return true;
}

void MainMenuScene::activate(bool active) {
    muteWhileInactive(active);
}
