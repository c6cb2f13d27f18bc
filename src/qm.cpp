#include "qm.h"

#include <fstream>

#include "config.h"
#include "core/Director.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/UserManager.h"
#include "platform/OSServices.h"

namespace {
std::ofstream log_file;

void printf_handler(std::string_view message) {
    log_file.write(message.data(), static_cast<std::streamsize>(message.size()));
    log_file.flush();
}

void chooseLanguage() {
    if (auto code = KSReadFile("data/default_locale.txt")) {
        KSLog("DLN: '%@' err: %@", *code, "");
        Director::loadLocale(*code, KSFormat("data/locales/%@.plist.xml", *code));
        Director::setLocale(*code);
        return;
    }
    std::string code = os::userLanguage();
    KSLog("LOCALE: %s", code);
    std::string path = KSFormat("data/locales/%@.plist.xml", code);
    if (!code.empty() && KSFileExists(path)) {
        KSLog("setting locale %s", code);
        Director::loadLocale(code, path);
        Director::setLocale(code);
    }
}
} // namespace

int real_main() {
    SIZE_X = 17;
    SIZE_Y = 9;
    CELL_W = CELL_H = 56.0f;
    CELL_DRAW_ENABLED = false;

    Director::setBaseDataPath("");
    baseLevelsPath = "";
    SEND_PLAYING_STAT = false;

    Director::loadLocale("en", "data/locales/en.plist.xml");
    Director::setLocale("en");
    chooseLanguage();

    Director::setAppName(Director::translateString("Quillmoor"), "Quillmoor");
    log_filename = Director::getUserPath("log.txt");
    KSLog("LOG FILENAME: %@", log_filename);
    log_file.open(log_filename, std::ios::out | std::ios::trunc | std::ios::binary);
    KSSetLogHook(printf_handler);

    windowSize = KSMakeSize(1024.0f, 768.0f);
    Director::setSize(windowSize);
    UserManager::loadUsers();

    if (KSFileReadable("devmode")) {
        KSLog("Development mode enabled");
        Director::setDevMode(true);
        SEND_PLAYING_STAT = true;
    }

    KSSetLogHook(nullptr);
    log_file.close();
    return 0;
}
