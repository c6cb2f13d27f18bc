#include "qm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "BaseScene.h"
#include "Language.h"
#include "SplashScene.h"
#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "platform/OSServices.h"
#include "render/Render.h"
#include "scene/Scene.h"

namespace {
std::ofstream log_file;

void printf_handler(std::string_view message) {
    log_file.write(message.data(), static_cast<std::streamsize>(message.size()));
    log_file.flush();
}

// The installation's settings: the file "settings.xml" in the game root (a property-list dictionary),
// each value overridden by its environment variable. Nothing is built in.
void readInstallationSettings() {
    PlistDictionaryRef file = PropertyList::readDictionary("settings.xml");
    struct Setting {
        const char* key;
        const char* variable;
        std::string* value;
    } settings[] = {
        {"stat_host", "QUILLMOOR_STAT_HOST", &stat_host},
        {"stat_key", "QUILLMOOR_STAT_KEY", &stat_key},
        {"stat_secret", "QUILLMOOR_STAT_SECRET", &stat_secret},
        {"more_games_url", "QUILLMOOR_MORE_GAMES_URL", &moreGamesUrl},
    };
    for (const Setting& s : settings) {
        *s.value = file ? file->get(s.key).stringValue() : std::string();
        if (const char* env = std::getenv(s.variable); env != nullptr && *env != '\0') {
            *s.value = env;
        }
    }
}

} // namespace

bool startGame() {
    SIZE_X = 17;
    SIZE_Y = 9;
    CELL_W = CELL_H = 56.0f;
    CELL_DRAW_ENABLED = false;

    Director::setBaseDataPath("");

    baseLevelsPath = "";
    SEND_PLAYING_STAT = false;
    readInstallationSettings();

    Language::chooseAtStartUp();

    Director::setAppName(Director::translateString("Quillmoor"), "Quillmoor");
    log_filename = Director::getUserPath("log.txt");
    KSLog("LOG FILENAME: %@", log_filename);
    log_file.open(log_filename, std::ios::out | std::ios::trunc | std::ios::binary);
    if (log_file.is_open()) {
        KSSetLogHook(printf_handler);
    } else {
        // The log stays on standard error, so that what goes wrong next (saving, above all) is seen.
        KSLog("Cannot write the log file %@ (%s); the log goes to standard error", log_filename,
              std::strerror(errno));
    }

    // Diagnostics: a crash leaves its backtrace in the log.
    os::installCrashHandler(log_filename);

    windowSize = KSMakeSize(1024.0f, 768.0f);
    Director::setSize(windowSize);

    BaseScene::loadCurrentUserSettings();
    if (Director::device() == nullptr) {
        const std::string reason =
            KSFormat("Quillmoor cannot open a window (no usable display); see %@", log_filename);
        KSLog("%@", reason);
        std::fprintf(stderr, "%s\n", reason.c_str());
        return false;
    }

    if (KSFileReadable("devmode")) {
        KSLog("Development mode enabled");
        Director::setDevMode(true);
        SEND_PLAYING_STAT = true;
    }

    if (const Ref<Render>& render = Director::render()) {
        render->setMaxTextureSize(512);
    }

    // First scene: the splash screen when its marker file is there, otherwise the main menu (with the
    // logo screen while it loads).
    if (KSFileExists(Director::getPath(SplashScene::MARKER_FILE))) {
        Director::setScene(DisplayObject::make<SplashScene>());
    } else {
        BaseScene::loadMainMenu();
    }
    return true;
}

void finishGame() {
    BaseScene::saveCurrentUserSettings();
    BaseScene::releaseScenes();
    KSSetLogHook(nullptr);
    log_file.close();
}

int real_main() {
    if (!startGame()) {
        finishGame();
        return 1;
    }
    Director::show();
    finishGame();
    return 0;
}
