// The main menu's house page: the house view with its upgrades, the shop and its purchase popup, the
// view's arrows and the house's development keys. The rules (prices, requirements, sets, money) are the
// shop's (game/HouseShop); this file puts them on the screen.
//
// Named objects: in the house view ("scene_container", a drag box) each upgrade "upgradeN" with its
// building marker "upgradeNb" and name label "upgradeNt"; the shop's panel "current_upgrade_set" with the
// entries "upgradeNu" of the set on offer; "tokens_count"; the popup's "upgrade_popup_content"; the
// level map's "start_game_button" and "first_item_hint"; the development "sandbox". Shop entries are
// looked up in the panel itself, so an entry of a panel shown earlier (still known to the scene by
// name) is never mistaken for one on the screen. Anything missing is skipped.

#include "MainMenuScene.h"

#include <array>
#include <utility>

#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSLog.h"
#include "widgets/DragBox.h"

namespace {
constexpr const char* PANEL_FILE = "data/partials/main/upgrades/set%i.xml";
constexpr const char* POPUP_FILE = "data/partials/upgrade_popups/%@.xml";
constexpr const char* EFFECT_FILE = "data/effects/upgrades/%@.xml";
constexpr const char* AVAILABLE_EFFECT = "data/effects/upgrade_available.xml";
constexpr const char* COMPLETE_POPUP = "data/partials/main/quillhouse_complete_popup.xml";
constexpr const char* ITEM_FILE = "data/items/%@.xml";
constexpr Color AFFORDABLE = KSMakeColor(0xFF00FF00u);
constexpr Color TOO_DEAR = KSMakeColor(0xFFFF0000u);
// The view's arrows: a nudge of 20 pixels over 0.1 s, or a slide of 120 pixels a second while held.
constexpr float KICK = 20.0f;
constexpr float KICK_TIME = 0.1f;
constexpr float SLIDE_SPEED = 120.0f;

// Pictures of the same place: showing the first removes the second.
constexpr std::array<std::pair<const char*, const char*>, 3> REPLACES = {
    {{"upgrade3", "upgrade0"}, {"upgrade17", "upgrade3"}, {"upgrade19", "upgrade17"}}};

void switchTo(DisplayObject* object, const std::string& state, bool immediately) {
    if (object == nullptr) {
        return;
    }
    if (immediately) {
        object->setState(state, 0.0f);
    } else {
        object->setState(state);
    }
}

void showChild(DisplayObject* parent, const char* name, bool visible) {
    if (DisplayObject* child = parent ? parent->getChildByName(name) : nullptr) {
        child->setVisible(visible);
    }
}

void enableChild(DisplayObject* parent, const char* name, bool enabled) {
    if (DisplayObject* child = parent ? parent->getChildByName(name) : nullptr) {
        child->setEnabled(enabled);
    }
}

PlistDictionary* selectedRecord() {
    return UserManager::selectedUser().get();
}
} // namespace

void MainMenuScene::registerHouseOperations() {
    const auto with_name = [this](void (MainMenuScene::*operation)(const std::string&)) {
        return OperationWithArg([this, operation](const HandlerArg& arg) { (this->*operation)(arg.text); });
    };
    registerOperation("removeItem:",
                      OperationWithArg([this](const HandlerArg& arg) { removeItem(arg.text); }));
    registerOperation("previewItem:", with_name(&MainMenuScene::previewItem));
    registerOperation("hideItem:", with_name(&MainMenuScene::hideItem));
    registerOperation("buyItemPopup:", with_name(&MainMenuScene::buyItemPopup));
    registerOperation("buyItem:", with_name(&MainMenuScene::buyItem));
    registerOperation("addItem:", with_name(&MainMenuScene::addItem));
    registerOperation("setupItems", Operation([this] { setupItems(); }));
    registerOperation("syncButtons", Operation([this] { syncButtons(); }));
    registerOperation("highlightPossibleUpgrades", Operation([this] { highlightPossibleUpgrades(); }));
    registerOperation("completeBuyItem", Operation([this] { completeBuyItem(); }));
    registerOperation("cancelBuyItem", Operation([this] { cancelBuyItem(); }));
    registerOperation("kickLeft", Operation([this] { kickLeft(); }));
    registerOperation("kickRight", Operation([this] { kickRight(); }));
    registerOperation("startSlideLeft", Operation([this] { startSlideLeft(); }));
    registerOperation("startSlideRight", Operation([this] { startSlideRight(); }));
    registerOperation("stopSlide", Operation([this] { stopSlide(); }));
}

// ---- queries ----

std::int32_t MainMenuScene::itemPrice(const std::string& name) const {
    return shop_.price(name);
}

KSPoint MainMenuScene::itemPosition(const std::string& name) const {
    return {shop_.position(name), 0.0f};
}

bool MainMenuScene::userHasItem(const PlistDictionary* record, const std::string& name) const {
    return HouseShop::hasItem(record, name);
}

bool MainMenuScene::userHasRequiredFor(const PlistDictionary* record, const std::string& name) const {
    return shop_.hasRequiredFor(record, name);
}

bool MainMenuScene::userCompleteSet(const PlistDictionary* record, int number) const {
    return HouseShop::completeSet(record, number);
}

// ---- pictures ----

void MainMenuScene::showItem(const std::string& name, bool immediately) {
    switchTo(getChildByName(name), "visible", immediately);
    switchTo(getChildByName(name + "b"), "hidden", immediately);
    switchTo(getChildByName(name + "t"), "default", immediately);
    DisplayObject* panel = getChildByName("current_upgrade_set");
    showChild(panel ? panel->getChildByName(name + "u") : nullptr, "check", true);
    for (const auto& [shown, replaced] : REPLACES) {
        if (name == shown) {
            removeItem(replaced, immediately);
            // A replaced upgrade is still the player's: no building marker comes back for it.
            if (userHasItem(selectedRecord(), replaced)) {
                switchTo(getChildByName(std::string(replaced) + "b"), "hidden", immediately);
            }
        }
    }
}

void MainMenuScene::removeItem(const std::string& name, bool immediately) {
    switchTo(getChildByName(name), "hidden", immediately);
    switchTo(getChildByName(name + "t"), "default", immediately);
    DisplayObject* panel = getChildByName("current_upgrade_set");
    showChild(panel ? panel->getChildByName(name + "u") : nullptr, "check", false);
    switchTo(getChildByName(name + "b"), "default", immediately);
}

void MainMenuScene::previewItem(const std::string& name) {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->scrollTo(itemPosition(name));
    }
    DisplayObject* picture = getChildByName(name);
    // An upgrade the player owns is not previewed, even when a later picture of its place hides it: its
    // ghost would stand over the house that replaced it.
    if (picture == nullptr || picture->stateName() == "visible" || userHasItem(selectedRecord(), name)) {
        return;
    }
    picture->setState("preview");
    switchTo(getChildByName(name + "t"), "visible", false);
}

void MainMenuScene::hideItem(const std::string& name) {
    DisplayObject* picture = getChildByName(name);
    if (picture == nullptr || picture->stateName() != "preview") {
        return;
    }
    picture->setState("hidden");
    switchTo(getChildByName(name + "t"), "default", false);
}

// ---- the shop ----

void MainMenuScene::setupTokensCountForUser(const PlistDictionary* record) {
    if (DisplayObject* count = getChildByName("tokens_count")) {
        count->setText(KSFormat("%i", HouseShop::tokens(record)));
    }
}

void MainMenuScene::setupItems() {
    showItem("upgrade0", true);
    const PlistDictionary* record = selectedRecord();
    setupTokensCountForUser(record);
    for (const std::string& name : all_items) {
        if (userHasItem(record, name)) {
            showItem(name, true);
        } else {
            removeItem(name, true);
        }
    }
    syncButtons();
}

void MainMenuScene::syncButtons() {
    const PlistDictionary* record = selectedRecord();
    const std::int32_t money = HouseShop::tokens(record);

    DisplayObject* panel = getChildByName("current_upgrade_set");
    if (panel != nullptr) {
        // The entry under the pointer goes with its panel: its tooltip must not stay on the screen.
        for (const auto& entry : panel->children()) {
            if (entry->tooltip() != nullptr && entry->tooltip() == currentTooltip()) {
                setCurrentTooltip(nullptr);
            }
        }
        panel->clear();
        panel->loadFromFile(KSFormat(PANEL_FILE, HouseShop::offeredSet(record)));
    }

    for (const std::string& name : all_items) {
        const std::int32_t price = itemPrice(name);
        const bool affordable = price <= money;
        const bool owned = userHasItem(record, name);
        const std::optional<std::string> missing = shop_.firstMissing(record, name);
        const bool buyable = affordable && !owned && !missing;

        if (DisplayObject* marker = getChildByName(name + "b")) {
            if (DisplayObject* look = marker->getFirstChild()) {
                look->setEnabled(affordable);
            }
        }
        DisplayObject* entry = panel ? panel->getChildByName(name + "u") : nullptr;
        if (entry == nullptr) {
            continue;
        }
        enableChild(entry, "b", buyable);
        showChild(entry, "highlight", buyable);
        showChild(entry, "check", owned);
        if (DisplayObject* text = entry->getChildByName("price")) {
            text->setText(KSFormat("%i", price));
        }
        if (DisplayObject* tip = entry->tooltip()) {
            if (DisplayObject* text = tip->getChildByName("price")) {
                text->setText(Director::translatePlural("price_is", price));
                text->setColor(affordable ? AFFORDABLE : TOO_DEAR);
            }
            if (DisplayObject* text = tip->getChildByName("name")) {
                text->setText(Director::translateString(name));
            }
            DisplayObject* needs = tip->getChildByName("requirements");
            if (needs != nullptr && missing) {
                needs->setText(Director::translateString("require_", Director::translateString(*missing)));
            }
        }
    }

    // The first level won, the player buys the first upgrade before playing on.
    const bool first_upgrade_due = !userHasItem(record, "upgrade1") && PlayerProgress::lastLevel() == 1;
    if (DisplayObject* start = getChildByName("start_game_button")) {
        start->setEnabled(!first_upgrade_due);
    }
    if (DisplayObject* hint = getChildByName("first_item_hint")) {
        hint->setVisible(first_upgrade_due);
    }
}

void MainMenuScene::highlightPossibleUpgrades() {
    const PlistDictionary* record = selectedRecord();
    DisplayObject* panel = getChildByName("current_upgrade_set");
    if (panel == nullptr) {
        return;
    }
    for (const std::string& name : all_items) {
        if (!shop_.canBuy(record, name)) {
            continue;
        }
        if (DisplayObject* entry = panel->getChildByName(name + "u")) {
            startEffect(AVAILABLE_EFFECT, entry->absolutePosition());
        }
    }
}

void MainMenuScene::buyItemPopup(const std::string& name) {
    buying_item_prev_state = stateName();
    buying_item_name = name;
    setState("upgrade_popup");
    if (DisplayObject* content = getChildByName("upgrade_popup_content")) {
        content->clear();
        content->loadFromFile(KSFormat(POPUP_FILE, name));
        if (DisplayObject* price = content->getChildByName("price")) {
            price->setText(KSFormat("%i", itemPrice(name)));
        }
    }
}

void MainMenuScene::completeBuyItem() {
    buyItem(buying_item_name.value_or(std::string()));
    buying_item_name.reset();
    setState("building");
    buying_item_prev_state.reset();
}

void MainMenuScene::cancelBuyItem() {
    // Without a page to go back to (the popup was not opened by the shop) the house page is the way back.
    setState(buying_item_prev_state.value_or("building"));
    buying_item_prev_state.reset();
    buying_item_name.reset();
}

void MainMenuScene::buyItem(const std::string& name) {
    PlistDictionaryRef record = UserManager::selectedUser();
    if (!record || HouseShop::setOf(name) == 0) {
        KSLog("buyItem: no player, or \"%@\" is no upgrade", name);
        return;
    }
    if (userHasItem(record.get(), name)) {
        closePopup();
        return;
    }
    if (shop_.buy(*record, name)) {
        showItem(name);
        setupTokensCountForUser(record.get());
        UserManager::saveUsers();
        if (DisplayObject* view = getChildByName("scene_container")) {
            view->startEffect(KSFormat(EFFECT_FILE, name), rect().origin);
        }
        syncButtons();
    }
    closePopup();
    setState("building");
    if (userCompleteSet(record.get(), HouseShop::SETS)) {
        showPopup(COMPLETE_POPUP);
    }
}

void MainMenuScene::switchToBuilding() {
    setState("building");
    showTutorial("meta");
}

void MainMenuScene::addItem(const std::string& name) {
    DisplayObject* sandbox = getChildByName("sandbox");
    if (sandbox == nullptr) {
        return;
    }
    Ref<DisplayObject> item = DisplayObject::make();
    item->loadFromFile(KSFormat(ITEM_FILE, name));
    // A file that could not be read gives an object without a name, which replaces nothing.
    DisplayObject* old = item->name().empty() ? nullptr : sandbox->getChildByName(item->name());
    if (old != nullptr) {
        sandbox->removeChild(old);
    }
    sandbox->addChild(item);
}

// ---- the view's arrows ----

void MainMenuScene::kickLeft() {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->dragBy({-KICK, 0.0f}, KICK_TIME);
    }
}

void MainMenuScene::kickRight() {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->dragBy({KICK, 0.0f}, KICK_TIME);
    }
}

void MainMenuScene::startSlideLeft() {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->startSlide({-SLIDE_SPEED, 0.0f});
    }
}

void MainMenuScene::startSlideRight() {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->startSlide({SLIDE_SPEED, 0.0f});
    }
}

void MainMenuScene::stopSlide() {
    if (auto* view = dynamic_cast<DragBox*>(getChildByName("scene_container"))) {
        view->stopSlide();
    }
}

// ---- development keys ----

bool MainMenuScene::houseKey(int code) {
    PlistDictionaryRef record = UserManager::selectedUser();
    if (!record) {
        return false;
    }
    if (code == kbF5 && Director::devMode()) {
        record->set("items", PlistValue::makeArray());
        UserManager::saveUsers();
        setupItems();
        return true;
    }
    if (code == kbF6 && (PlayerProgress::cheatsEnabled() || Director::devMode())) {
        HouseShop::addTokens(*record, 100);
        UserManager::saveUsers();
        setupTokensCountForUser(record.get());
        syncButtons();
        return true;
    }
    return false;
}
