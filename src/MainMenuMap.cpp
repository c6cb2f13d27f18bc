// The main menu's level map: a stop "lb0" … "lb59" for each level of the level list, open up to the
// player's "last_level", with a gold or silver medal on each finished level; the level panel with the
// selected level's number and best time; the start button; the challenge button, open after
// `CHALLENGE_LEVELS` won levels. Once every level of the list is won, the last one stays chosen and the
// panel's "all_levels_won_hint" (and the start page's "current_level") say the game is finished.

#include "MainMenuScene.h"

#include <charconv>

#include "LevelList.h"
#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSFile.h"
#include "core/KSLog.h"

namespace {
// A level position from its decimal text; none for anything else.
std::optional<std::uint32_t> positionFrom(const std::string& text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || at != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

void setShown(DisplayObject* object, bool visible) {
    if (object != nullptr) {
        object->setVisible(visible);
    }
}
} // namespace

void MainMenuScene::setupMap() {
    selectedLevelName.reset();
    PlistDictionaryRef user = UserManager::selectedUser();
    if (user && !user->contains("last_level")) {
        user->set("last_level", PlistValue(0));
        UserManager::saveUsers();
    }
    const std::uint32_t last = PlayerProgress::lastLevel();
    const std::vector<std::string> levels = LevelList::names();

    // Every stop of the map, also those the list does not reach yet (they stay locked). Medals are set
    // for every stop, so that one player's medals never show on another player's map.
    for (std::uint32_t i = 0; i < MAP_STOPS || i < levels.size(); ++i) {
        DisplayObject* button = getChildByName(KSFormat("lb%i", i));
        if (button == nullptr) {
            continue;
        }
        setShown(button->getChildByName("level_selection"), false);
        const bool listed = i < levels.size();
        const std::uint32_t best = listed ? PlayerProgress::bestTime(LevelList::levelPath(levels[i])) : 0;
        const LevelList::Medal medal =
            best != 0 ? LevelList::medal(best, LevelList::goldTime(levels[i])) : LevelList::Medal::None;
        if (DisplayObject* look = button->getChildByName("default")) {
            setShown(look->getChildByName("gold"), medal == LevelList::Medal::Gold);
            setShown(look->getChildByName("silver"), medal == LevelList::Medal::Silver);
        }
        button->setEnabled(listed && i <= last);
    }

    // With every level won there is no next level: the last one stays chosen (to be played again) and
    // the panel says the game is finished and points to the challenge.
    const bool finished = !levels.empty() && last >= levels.size();
    setShown(getChildByName("all_levels_won_hint"), finished);
    setLevel(KSFormat("%i", finished ? static_cast<std::uint32_t>(levels.size() - 1) : last));
}

void MainMenuScene::setLevel(const std::string& text) {
    const std::optional<std::uint32_t> position = positionFrom(text);
    if (!position) {
        KSLog("MainMenuScene: no level position in '%@'", text);
        return;
    }
    if (const std::optional<std::uint32_t> before =
            selectedLevelName ? positionFrom(*selectedLevelName) : std::nullopt) {
        if (DisplayObject* button = getChildByName(KSFormat("lb%i", *before))) {
            setShown(button->getChildByName("level_selection"), false);
        }
    }
    selectedLevelName = text;
    if (DisplayObject* button = getChildByName(KSFormat("lb%i", *position))) {
        setShown(button->getChildByName("level_selection"), true);
    }
    if (DisplayObject* number = getChildByName("level_name")) {
        number->setText(KSFormat("%i", static_cast<std::uint64_t>(*position) + 1));
    }
    DisplayObject* best_time = getChildByName("best_time");
    const std::vector<std::string> levels = LevelList::names();
    if (best_time == nullptr) {
        return;
    }
    if (*position >= levels.size()) {
        // Past the last level there is no time to show (not the one of the level selected before).
        best_time->setText("-:-");
        return;
    }
    const std::uint32_t t = PlayerProgress::bestTime(LevelList::levelPath(levels[*position]));
    const std::uint32_t minutes = t / 60 % 60;
    const std::uint32_t seconds = t % 60;
    best_time->setText(minutes == 0 && seconds == 0 ? std::string("-:-")
                                                    : KSFormat("%02d:%02d", minutes, seconds));
}

void MainMenuScene::startGame() {
    if (!selectedLevelName) {
        return;
    }
    const std::vector<std::string> levels = LevelList::names();
    const std::optional<std::uint32_t> position = positionFrom(*selectedLevelName);
    if (!position || *position >= levels.size()) {
        showPopup(ALL_LEVELS_POPUP);
        return;
    }
    const std::string& name = levels[*position];
    if (!KSFileExists(LevelList::levelPath(name))) {
        KSLog("MainMenuScene: no level file %@", LevelList::levelPath(name));
        return;
    }
    loadGameWithLevel(name);
}

void MainMenuScene::setupCurrentLevelAndChallenge() {
    const std::uint32_t last = PlayerProgress::lastLevel();
    const std::size_t listed = LevelList::names().size();
    if (DisplayObject* current = getChildByName("current_level")) {
        if (listed > 0 && last >= listed) {
            current->setText(Director::translateString("all_levels_won"));
        } else {
            const std::uint32_t shown = last < MAP_STOPS ? last + 1 : last;
            current->setText(Director::translateString("current_level_is", KSFormat("%i", shown)));
        }
    }
    const bool open = last >= CHALLENGE_LEVELS;
    if (DisplayObject* button = getChildByName("challenge_button")) {
        button->setEnabled(open);
    }
    DisplayObject* container = getChildByName("challenge_button_container");
    DisplayObject* tooltip = container ? container->tooltip() : nullptr;
    DisplayObject* hint = tooltip ? tooltip->getFirstChild() : nullptr;
    setShown(hint, !open);
    // The hint counts the levels still to win.
    if (DisplayObject* text = hint ? hint->getChildByName("challenge_locked_text") : nullptr; text && !open) {
        text->setText(Director::translatePlural("challenge.locked", CHALLENGE_LEVELS - last));
    }
}
