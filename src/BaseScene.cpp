#include "BaseScene.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <time.h>

#include "GameScene.h"
#include "Language.h"
#include "LevelList.h"
#include "LogoScene.h"
#include "MainMenuScene.h"
#include "PlayerProgress.h"

#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSContext.h"
#include "core/KSLog.h"
#include "render/Render.h"
#include "widgets/Checkbox.h"
#include "widgets/Slider.h"

namespace {

// The volume of the sound and the music for a new player.
constexpr float kDefaultVolume = 0.8f;

// The two long-lived screens of the running game, each made once and kept, and the start-up steps
// already logged (Director::shutdown lets them go).
class LongLivedScreens : public KSContextPart {
public:
    static constexpr int kRank = kGameRank;
    Ref<GameScene> game;
    Ref<MainMenuScene> menu;
    std::set<std::string> logged_steps;
};

Ref<GameScene>& gameSceneSlot() {
    return KSContext::current().part<LongLivedScreens>().game;
}

Ref<MainMenuScene>& mainSceneSlot() {
    return KSContext::current().part<LongLivedScreens>().menu;
}

void setChecked(Scene& scene, const char* name, bool checked) {
    if (auto* box = dynamic_cast<Checkbox*>(scene.getChildByName(name))) {
        box->setChecked(checked);
    }
}

// A volume from a control's text: what is not a number counts as 0, the rest is held to 0 … 1.
float volumeFrom(const std::string& text) {
    const float value = PlistValue(text).floatValue();
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

void setSlider(Scene& scene, const char* name, float value) {
    if (auto* slider = dynamic_cast<Slider*>(scene.getChildByName(name))) {
        slider->setValue(value);
    }
}

// The game screen shown for a level: state "default" and then "start" at once, the level, the
// per-visit set-up, the settings controls.
void startLevel(const std::string& name) {
    const Ref<GameScene>& game = BaseScene::gameScene();
    Director::setScene(game);
    game->setState("default", 0.0f);
    game->setState("start", 0.0f);
    game->setLevel(name);
    game->reset();
    game->setupWindowControl();
    game->setupVolumeControl();
}
} // namespace

void BaseScene::init() {
    Scene::init();
    registerOperation("loadMainMenu", Operation([] { loadMainMenu(); }));
    registerOperation("lightClassicGame", Operation([] { loadChallengeGame(); }));
    registerOperation("puzzleMap", Operation([this] { puzzleMap(); }));
    registerOperation("upgradesScreen", Operation([this] { upgradesScreen(); }));
    registerOperation("setFullscreen", Operation([this] { setFullscreen(); }));
    registerOperation("setWindow", Operation([this] { setWindow(); }));
    registerOperation("setSmallWindow", Operation([this] { setSmallWindow(); }));
    registerOperation("fullscreenChanged", Operation([this] { fullscreenChanged(); }));
    registerOperation("muteSound", Operation([this] { muteSound(); }));
    registerOperation("unmuteSound", Operation([this] { unmuteSound(); }));
    registerOperation("setVolume:", OperationWithArg([this](const HandlerArg& arg) { setVolume(arg.text); }));
    registerOperation("setMusicVolume:",
                      OperationWithArg([this](const HandlerArg& arg) { setMusicVolume(arg.text); }));
    registerOperation("setupWindowControl", Operation([this] { setupWindowControl(); }));
    registerOperation("setupVolumeControl", Operation([this] { setupVolumeControl(); }));
    registerOperation("openMoreGames", Operation([this] { openMoreGames(); }));
    registerOperation("showTutorial:",
                      OperationWithArg([this](const HandlerArg& arg) { showTutorial(arg.text); }));
    registerOperation("showPopup:", OperationWithArg([this](const HandlerArg& arg) { showPopup(arg.text); }));
}

// ---- navigation ----

void BaseScene::loadMainMenu() {
    Ref<MainMenuScene>& menu = mainSceneSlot();
    if (!menu) {
        // What the start-up screens held is not needed any more.
        if (const Ref<Render>& render = Director::render()) {
            render->clearTextures();
        }
        Director::clearFontCache();
        // The logo screen is what the director draws, with its loading bar, while the menu and the game
        // screen load.
        Director::setScene(DisplayObject::make<LogoScene>());
        menu = DisplayObject::make<MainMenuScene>();
        gameScene();
    } else {
        // A later visit comes back to the start page (the map and the house pages are set over it by
        // `puzzleMap` and `upgradesScreen`).
        menu->setState("default", 0.0f);
    }
    Director::setScene(menu);
    menu->reset();
}

void BaseScene::loadChallengeGame() {
    startLevel(LevelList::CHALLENGE);
}

void BaseScene::loadGameWithLevel(const std::string& name) {
    startLevel(name);
}

const Ref<GameScene>& BaseScene::gameScene() {
    Ref<GameScene>& scene = gameSceneSlot();
    if (!scene) {
        scene = DisplayObject::make<GameScene>();
    }
    return scene;
}

void BaseScene::logStartupStep(const char* step) {
    if (!KSContext::current().part<LongLivedScreens>().logged_steps.insert(step).second) {
        return;
    }
    // The real-time clock, so that a script can compare it with the moment it started the program.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    KSLog("Start-up: %s at %f s", step,
          static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
}

MainMenuScene* BaseScene::mainScene() {
    return mainSceneSlot().get();
}

void BaseScene::releaseScenes() {
    // Called outside the frame walk (at shutdown, between tests), so the screens can go at once; the
    // director may still hold one as its current scene.
    gameSceneSlot().reset();
    mainSceneSlot().reset();
}

MainMenuScene* BaseScene::reloadScreens() {
    KSReleaseLater(std::move(gameSceneSlot()));
    KSReleaseLater(std::move(mainSceneSlot()));
    gameSceneSlot() = nullptr;
    mainSceneSlot() = nullptr;
    loadMainMenu();
    return mainScene();
}

void BaseScene::puzzleMap() {
    loadMainMenu();
    if (Scene* menu = Director::currentScene()) {
        menu->reset();
        menu->setState("map");
    }
}

void BaseScene::upgradesScreen() {
    loadMainMenu();
    if (Scene* menu = Director::currentScene()) {
        menu->reset();
        auto* main = dynamic_cast<MainMenuScene*>(menu);
        if (main != nullptr) {
            main->setupItems();
        }
        menu->setState("building");
        if (main != nullptr) {
            // The first won level leads here and the map then waits for the first upgrade: the house
            // explains itself on the player's first arrival, whichever way it comes (once per player).
            main->showTutorial("meta");
        }
    }
}

// ---- settings ----

void BaseScene::loadCurrentUserSettings() {
    UserManager::loadUsers();
    Language::applyForSelectedPlayer();
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        Director::resizeWindow(Director::desktopSize(), true);
        Director::setMasterVolume(kDefaultVolume);
        Director::setMusicVolume(kDefaultVolume);
        return;
    }
    const PlistValue* fullscreen = user->find("fullscreen");
    if (fullscreen != nullptr && fullscreen->boolValue()) {
        Director::resizeWindow(Director::desktopSize(), true);
    } else {
        Director::resizeWindow(windowSize, false);
    }
    // A stored volume is held to 0 … 1; one that is not a number (NaN) is ignored.
    if (const PlistValue* volume = user->find("sound_volume");
        volume != nullptr && !std::isnan(volume->doubleValue())) {
        Director::setMasterVolume(std::clamp(volume->floatValue(), 0.0f, 1.0f));
    }
    if (const PlistValue* volume = user->find("music_volume");
        volume != nullptr && !std::isnan(volume->doubleValue())) {
        Director::setMusicVolume(std::clamp(volume->floatValue(), 0.0f, 1.0f));
    }
    if (const PlistValue* mute = user->find("sound_mute"); mute != nullptr && mute->boolValue()) {
        Director::muteSound(true);
    }
}

void BaseScene::saveCurrentUserSettings() {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    user->set("fullscreen", Director::fullscreen());
    // A muted player keeps the volume the sound comes back at.
    user->set("sound_volume", static_cast<double>(Director::unmutedVolume()));
    user->set("music_volume", static_cast<double>(Director::musicVolume()));
    user->set("sound_mute", Director::soundMuted());
    UserManager::saveUsers();
}

void BaseScene::setFullscreen() {
    Director::resizeWindow(Director::desktopSize(), true);
    saveCurrentUserSettings();
}

void BaseScene::setWindow() {
    Director::resizeWindow(windowSize, false);
    saveCurrentUserSettings();
}

void BaseScene::setSmallWindow() {
    Director::resizeWindow(KSMakeSize(800.0f, 600.0f), false);
}

void BaseScene::fullscreenChanged() {
    saveCurrentUserSettings();
    setChecked(*this, "fullscreen_checkbox", Director::fullscreen());
}

void BaseScene::muteSound() {
    Director::muteSound(true);
    setupVolumeControl();
    saveCurrentUserSettings();
}

void BaseScene::unmuteSound() {
    Director::muteSound(false);
    // Unmuted at a volume of 0 (a slider moved to the end, or a players' file saved while muted by an
    // older version), the sound would stay silent and the box would tick itself again.
    if (Director::masterVolume() == 0.0f) {
        Director::setMasterVolume(kDefaultVolume);
    }
    setupVolumeControl();
    saveCurrentUserSettings();
}

void BaseScene::setVolume(const std::string& value) {
    const float volume = volumeFrom(value);
    if (volume > 0.0f) {
        Director::muteSound(false); // a slider moved up ends a mute: the sound plays on at its new volume
    }
    Director::setMasterVolume(volume);
    setSlider(*this, "sound_volume_value", Director::masterVolume());
    setSlider(*this, "sound_volume_value2", Director::masterVolume());
    setChecked(*this, "sound_mute", volume == 0.0f ? Director::soundMuted() : false);
}

void BaseScene::setMusicVolume(const std::string& value) {
    Director::setMusicVolume(volumeFrom(value));
    setSlider(*this, "music_volume_value", Director::musicVolume());
}

void BaseScene::setupWindowControl() {
    setChecked(*this, "fullscreen_checkbox", Director::fullscreen());
}

void BaseScene::setupVolumeControl() {
    setChecked(*this, "sound_mute", Director::soundMuted());
    setSlider(*this, "sound_volume_value", Director::masterVolume());
    setSlider(*this, "sound_volume_value2", Director::masterVolume());
    setSlider(*this, "music_volume_value", Director::musicVolume());
}

void BaseScene::openMoreGames() {
    if (!moreGamesUrl.empty()) {
        Director::openUrl(moreGamesUrl);
    }
}

// ---- tutorials ----

void BaseScene::showTutorial(const std::string& name) {
    KSLog("%@", name);
    if (PlayerProgress::tutorialSeen(name)) {
        return;
    }
    if (showPopup(KSFormat("data/partials/tutorial/%@.xml", name))) {
        PlayerProgress::markTutorialSeen(name);
    }
}

bool BaseScene::showPopup(const std::string& file) {
    return Scene::showPopup(file);
}

void BaseScene::muteWhileInactive(bool active) {
    if (active) {
        if (muted_by_focus) {
            Director::muteSound(false);
        }
        muted_by_focus = false;
        return;
    }
    if (!Director::soundMuted()) {
        Director::muteSound(true);
        muted_by_focus = true;
    }
}
