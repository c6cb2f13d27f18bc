#include "BaseScene.h"

#include "GalleryScene.h"

#include "config.h"
#include "core/Director.h"
#include "core/UserManager.h"

void BaseScene::loadCurrentUserSettings() {
    UserManager::loadUsers();
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        Director::resizeWindow(Director::desktopSize(), true);
        Director::setMasterVolume(0.8f);
        Director::setMusicVolume(0.8f);
        return;
    }
    const PlistValue* fullscreen = user->find("fullscreen");
    if (fullscreen != nullptr && fullscreen->boolValue()) {
        Director::resizeWindow(Director::desktopSize(), true);
    } else {
        Director::resizeWindow(windowSize, false);
    }
    if (const PlistValue* volume = user->find("sound_volume")) {
        Director::setMasterVolume(volume->floatValue());
    }
    if (const PlistValue* volume = user->find("music_volume")) {
        Director::setMusicVolume(volume->floatValue());
    }
}

void BaseScene::saveCurrentUserSettings() {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    user->set("fullscreen", Director::fullscreen());
    user->set("sound_volume", static_cast<double>(Director::masterVolume()));
    user->set("music_volume", static_cast<double>(Director::musicVolume()));
    user->set("sound_mute", Director::soundMuted());
    UserManager::saveUsers();
}

void BaseScene::loadMainMenu() {
    // Until the menu's own scene exists, the menu screen is the gallery of the game's look and feel.
    auto menu = DisplayObject::make<GalleryScene>();
    menu->loadFromFile("data/scenes/gallery.sg.xml");
    Director::setScene(menu);
}
