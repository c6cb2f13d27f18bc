#pragma once
// The main menu: one screen, "data/scenes/main_menu.sg.xml", whose pages are the scene's states —
// "default" (the start page), "add_first_user", "add_user", "users", "map", "achivements", "credits" and
// "building" (the house page) — with the popups of "data/partials/main/" and two panels of the screen
// file, "settings_popup" and "exit_popup". One menu is made once (`BaseScene::mainScene`) and `reset` on
// every visit, which fills every page with the selected player's data.
//
// The class is split by area: MainMenuScene.cpp (construction, visits, keys, window focus),
// MainMenuUsers.cpp (players and the welcome card), MainMenuMap.cpp (the level map and the challenge
// button), MainMenuPages.cpp (achievements, credits, the settings and leave panels, leaving the game)
// and MainMenuHouse.cpp (the house page and its shop).
//
// Operations offered to the screen's handlers by name, besides the scene base's: "fillUserList",
// "showAddFirstUser", "addFirstUser", "showAddUser", "addUser", "cancelAddUser", "selectUser:",
// "deleteSelectedUser", "setLevel:", "startGame", "showCredits", "settings_popup", "setLanguage:",
// "setupLanguageControl", "exit_popup", "exit_popup_back", "exit", "switchToBuilding", "showItem:", and the
// house's (MainMenuHouse.cpp): "removeItem:", "previewItem:", "hideItem:", "setupItems", "syncButtons",
// "highlightPossibleUpgrades", "buyItemPopup:", "completeBuyItem", "cancelBuyItem", "buyItem:", "addItem:",
// "kickLeft", "kickRight", "startSlideLeft", "startSlideRight", "stopSlide".
//
// Missing objects of the screen file are skipped; nothing here fails on data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BaseScene.h"
#include "core/KSGeometry.h"
#include "core/PropertyList.h"
#include "game/HouseShop.h"

class MainMenuScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/main_menu.sg.xml";
    static constexpr const char* MUSIC = "data/music/menu.ogg";
    static constexpr const char* USER_EXISTS_POPUP = "data/partials/main/user_exists_popup.xml";
    static constexpr const char* ALL_LEVELS_POPUP = "data/partials/main/all_levels_popup.xml";
    // Progress cannot be saved: shown once per running game, with the folder in "save_problem_folder".
    static constexpr const char* SAVE_PROBLEM_POPUP = "data/partials/main/save_problem_popup.xml";
    // The players' file could not be read and the players came from its backup: shown once.
    static constexpr const char* USERS_RESTORED_POPUP = "data/partials/main/users_restored_popup.xml";
    static constexpr const char* ACHIEVEMENTS_FILE = "data/partials/main/achivements.xml";
    static constexpr const char* PANEL_ANIMATION = "data/animations/popup.anim.xml";
    // The settings panel's choice of language: checkboxes named "language_CODE", one per table.
    static constexpr const char* LANGUAGE_CHOICE = "language_choice";
    // Level stops the map has room for ("lb0" … "lb59"), and the number of won levels that opens the
    // challenge.
    static constexpr std::uint32_t MAP_STOPS = 60;
    static constexpr std::uint32_t CHALLENGE_LEVELS = 30;

    // The upgrade names and the screen file; then `reset`.
    void init() override;
    // Loads the screen file (progress shown on the current scene's "loading_progress") in place of the
    // last one, and the shop's three tables.
    void reload() override;
    // Each visit: the players, the house's base picture, the player's data (or the first player's
    // page), the settings controls, the menu music. Open popups and panels are closed.
    void reset() override;
    void frame(float dt) override;
    // Development keys (F4: the map; the house's keys), Escape (closes what is open, or goes back one
    // page), then the scene's own handling.
    void buttonDown(int code, KSPoint point) override;
    // Losing the window focus silences the game; regaining it brings the sound back unless the player
    // had muted it.
    void activate(bool active) override;

    // Fills every page with the selected player's data: welcome card, map, achievements, house, the
    // current level and the challenge button.
    void setupUserData();

    // ---- players and the welcome card (MainMenuUsers.cpp) ----
    void fillUserList();
    void showAddFirstUser();
    void addFirstUser();
    void showAddUser();
    void addUser();
    void cancelAddUser();
    void selectUser(const std::string& name);
    void deleteSelectedUser();
    void setupWelcome();

    // ---- the level map (MainMenuMap.cpp) ----
    void setupMap();
    // Selects the level at the position in `text` (decimal, from 0).
    void setLevel(const std::string& text);
    void startGame();
    // "current_level" and the challenge button, locked until `CHALLENGE_LEVELS` levels are won.
    void setupCurrentLevelAndChallenge();
    const std::optional<std::string>& selectedLevel() const { return selectedLevelName; }

    // ---- achievements, credits, panels, leaving (MainMenuPages.cpp) ----
    void setupAchivements();
    void showCredits();
    void settings_popup();
    // The language's box checked, the others not; all greyed when the installation fixes the language.
    void setupLanguageControl();
    // The selected player chooses a language (a code with a table): it is kept in the player's record
    // and, when it changes what the screens show, the screens are made again in it, the settings open.
    void setLanguage(const std::string& code);
    void exit_popup();
    void exit_popup_back();
    // Ends the program; the settings are saved as the main loop ends.
    void exit();

    // ---- the house page and its shop (MainMenuHouse.cpp) ----
    // The shop's rules and its tables as checked at the last `reload`.
    const HouseShop& shop() const { return shop_; }
    std::int32_t itemPrice(const std::string& name) const;
    // Where the house view scrolls for the upgrade: (its table position, 0).
    KSPoint itemPosition(const std::string& name) const;
    // The three questions about a player's record (none reads as an empty record).
    bool userHasItem(const PlistDictionary* record, const std::string& name) const;
    bool userHasRequiredFor(const PlistDictionary* record, const std::string& name) const;
    bool userCompleteSet(const PlistDictionary* record, int number) const;
    // The bought upgrades in the house view, the money and the shop (each visit).
    void setupItems();
    // The upgrade's picture shown (its marker and name hidden, its shop entry checked), and the picture it
    // replaces removed: at once, or with the states' own transitions.
    void showItem(const std::string& name, bool immediately = false);
    void removeItem(const std::string& name, bool immediately = false);
    // Pointing at a shop entry: the view scrolls to the upgrade and shows it as a ghost with its name.
    void previewItem(const std::string& name);
    void hideItem(const std::string& name);
    void setupTokensCountForUser(const PlistDictionary* record);
    // The offered set's panel and every buy control brought in line with the player's money and upgrades;
    // the level map's start button waits for the first upgrade after the first level is won.
    void syncButtons();
    // A sparkle on every shop entry the player can buy now.
    void highlightPossibleUpgrades();
    // The purchase popup (scene state "upgrade_popup") for an upgrade; buying or going back from it.
    void buyItemPopup(const std::string& name);
    void completeBuyItem();
    void cancelBuyItem();
    void buyItem(const std::string& name);
    void switchToBuilding();
    // Development: an upgrade's picture alone in the house view's "sandbox".
    void addItem(const std::string& name);
    // The house view's arrows: a nudge, or a slide while held.
    void kickLeft();
    void kickRight();
    void startSlideLeft();
    void startSlideRight();
    void stopSlide();
    const std::optional<std::string>& buyingItem() const { return buying_item_name; }

private:
    // Escape: true when it closed something or changed the page.
    bool goBack();
    // After the selected player changed: when the language on the screens changed from `shown`, the
    // screens are made again and the new menu opens on `page` (true); otherwise nothing (false).
    bool reloadForPlayersLanguage(const std::optional<std::string>& shown, const char* page);
    // The house page's development keys (F5, F6); true when the key was one of them.
    bool houseKey(int code);
    void registerHouseOperations();

    std::optional<std::string> selectedLevelName;
    std::optional<std::string> buying_item_name;
    std::optional<std::string> buying_item_prev_state;
    std::vector<std::string> all_items;
    PlistDictionaryRef item_prices;
    PlistDictionaryRef item_positions;
    PlistDictionaryRef item_requirements;
    HouseShop shop_;

    // What the screen file shows as the best challenge score before a player has one.
    std::string no_best_score_text;
    bool first_frame = true;
};
