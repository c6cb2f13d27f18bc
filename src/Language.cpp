/*
 * Resolves a language code from the installation file, a player's record or the environment, and
 * makes its table the director's current one. The director holds the loaded tables and the current
 * name; nothing is kept here, and the installation file is read again on each query. Codes from a
 * record or the environment must pass `isAvailable` before they are chosen, while the
 * installation's code is taken unchecked.
 */
#include "Language.h"

#include <algorithm>

#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "platform/OSServices.h"

namespace Language {

namespace {
// Selects `code`, loading its table the first time. The installation's code is loaded even when its
// table is missing (nothing is then stored, and the texts show their keys).
void select(const std::string& code) {
    if (!Director::hasLocale(code)) {
        Director::loadLocale(code, Director::getPath(tablePath(code)));
    }
    Director::setLocale(code);
}

std::optional<std::string> environmentChoice() {
    // The first code with a table wins: for "fr" then "de" with only a German table, the result is
    // "de".
    for (const std::string& code : os::userLanguages()) {
        if (isAvailable(code)) {
            return code;
        }
    }
    return std::nullopt;
}
} // namespace

std::string tablePath(std::string_view code) {
    return KSFormat("data/locales/%@.plist.xml", code);
}

bool isCode(std::string_view code) {
    return code.size() >= 2 && code.size() <= 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool isAvailable(std::string_view code) {
    // The form is tested first, so a malformed code never becomes part of a path; a table already
    // loaded needs no look at the disk.
    return isCode(code) && (Director::hasLocale(code) || KSFileExists(Director::getPath(tablePath(code))));
}

std::optional<std::string> installationChoice() {
    return KSReadFile(INSTALLATION_FILE);
}

std::string chosenFor(const PlistDictionary* record) {
    if (auto code = installationChoice()) {
        return *code;
    }
    if (record != nullptr) {
        const std::string code = record->get(RECORD_KEY).stringValue();
        if (isAvailable(code)) {
            return code;
        }
    }
    return environmentChoice().value_or("en");
}

void chooseAtStartUp() {
    // English is made current before anything else is tried, so it stays when no environment
    // language has a table.
    Director::loadLocale("en", tablePath("en"));
    Director::setLocale("en");
    if (auto code = installationChoice()) {
        KSLog("DLN: '%@' err: %@", *code, "");
        Director::loadLocale(*code, tablePath(*code));
        Director::setLocale(*code);
        return;
    }
    std::string asked;
    for (const std::string& code : os::userLanguages()) {
        asked += (asked.empty() ? "" : ":") + code;
    }
    KSLog("LOCALE: %s", asked);
    if (auto code = environmentChoice()) {
        KSLog("setting locale %s", *code);
        select(*code);
    }
}

bool applyForSelectedPlayer() {
    if (installationChoice()) {
        return false; // the installation's language stays whoever plays
    }
    const PlistDictionaryRef record = UserManager::selectedUser();
    const std::string code = chosenFor(record.get());
    if (Director::currentLocaleName() == code) {
        return false;
    }
    KSLog("Language: %@", code);
    select(code);
    return true;
}

void keepForNewPlayer(PlistDictionary& record) {
    const std::optional<std::string> shown = Director::currentLocaleName();
    // With "de" on the screens and "en" chosen for a record without a language, "de" is stored.
    // When both agree nothing is written, so the player goes on following the environment.
    if (shown && isAvailable(*shown) && chosenFor(&record) != *shown) {
        record.set(RECORD_KEY, *shown);
    }
}

} // namespace Language
