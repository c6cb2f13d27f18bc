/*
 * Reads and updates the progress kept in the selected player's record. Each function asks
 * `UserManager` for the player anew, so nothing here has to be told when the selection changes.
 * Without a player the readers give 0 or false and the writers change nothing. A writer alters the
 * record first and then saves the users, and those that return a bool give true only when they
 * stored something.
 */
#include "PlayerProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/UserManager.h"
#include "core/KSLog.h"

namespace {
// A stored count read as an unsigned 32-bit number: negative values count as 0, larger ones are held
// at the top of the range (a hand-edited file must not wrap round to an unlocked map or a lost score).
std::uint32_t countValue(const PlistValue& value) {
    // Clamped as a 64-bit number before narrowing: -5 becomes 0 and 4294967296 becomes 4294967295,
    // where a bare cast would give 4294967291 and 0.
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(value.intValue(), 0, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t countOf(const char* key) {
    PlistDictionaryRef user = UserManager::selectedUser();
    return user ? countValue(user->get(key)) : 0;
}
} // namespace

namespace PlayerProgress {

bool tutorialSeen(const std::string& name) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return false;
    }
    const PlistDictionaryRef& tutorials = user->get("tutorials").asDictionary();
    // The name's presence is what counts, not its value, so `forgetTutorials` has to empty the
    // dictionary rather than store zeros.
    return tutorials && tutorials->contains(name);
}

void markTutorialSeen(const std::string& name) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    PlistValue tutorials = user->get("tutorials").asDictionary() ? user->get("tutorials").deepCopy()
                                                                 : PlistValue::makeDictionary();
    // Needs no null check: both branches above yield a dictionary, even when the stored entry was
    // missing or of another type.
    tutorials.asDictionary()->set(name, PlistValue(1));
    user->set("tutorials", tutorials);
    UserManager::saveUsers();
}

void forgetTutorials() {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    user->set("tutorials", PlistValue::makeDictionary());
    UserManager::saveUsers();
}

std::uint32_t lastLevel() {
    return countOf("last_level");
}

bool raiseLastLevel(std::uint32_t level) {
    PlistDictionaryRef user = UserManager::selectedUser();
    // An equal level is no rise: with 7 stored, 5 and 7 return false without saving, and 8 is
    // stored.
    if (!user || countValue(user->get("last_level")) >= level) {
        return false;
    }
    user->set("last_level", PlistValue(level));
    UserManager::saveUsers();
    return true;
}

std::uint32_t bestEndlessScore() {
    return countOf("best_endless_score");
}

// 0 stands for "no time yet": the map then shows no medal and the panel "-:-".
std::uint32_t bestTime(const std::string& level_path) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return 0;
    }
    const PlistDictionaryRef& times = user->get("best_times").asDictionary();
    return times ? countValue(times->get(level_path)) : 0;
}

bool cheatsEnabled() {
    PlistDictionaryRef user = UserManager::selectedUser();
    return user && user->get("cheats_enabled").boolValue();
}

std::uint32_t tokens() {
    return countOf("tokens");
}

void recordWin(const std::string& level_path, float play_time, std::uint32_t money) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    PlistValue times = user->get("best_times").asDictionary() ? user->get("best_times").deepCopy()
                                                              : PlistValue::makeDictionary();
    const PlistDictionaryRef& best_times = times.asDictionary();
    const PlistValue* entry = best_times->find(level_path);
    // Whole stored seconds are compared with the unrounded time. With 75 stored, 75.4 changes
    // nothing, while 74.9 is stored as 74. A stored 0 counts as no time and is replaced.
    if (entry == nullptr || entry->intValue() == 0 || static_cast<double>(entry->intValue()) > play_time) {
        best_times->set(level_path, PlistValue(static_cast<long long>(std::trunc(play_time))));
    }
    user->set("best_times", times);
    // Replaces the stored amount, so `money` must be the player's new total, not the gain. It is
    // saved even when the best time stands.
    user->set("tokens", PlistValue(money));
    UserManager::saveUsers();
}

bool raiseBestEndlessScore(std::uint32_t score) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user || user->get("best_endless_score").intValue() >= static_cast<std::int64_t>(score)) {
        return false;
    }
    user->set("best_endless_score", PlistValue(score));
    UserManager::saveUsers();
    return true;
}

// `setupAchivements` looks for a badge called "ach_" plus this name, under the same "achivements"
// key; both spellings must stay matched.
bool addAchievement(const std::string& name) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return false; // no player, no record to keep it in
    }
    PlistDictionaryRef achievements = user->get("achivements").asDictionary();
    if (achievements && achievements->contains(name)) {
        return false;
    }
    if (!achievements) {
        achievements = std::make_shared<PlistDictionary>();
        user->set("achivements", PlistValue(achievements));
    }
    // Relies on the record and `achievements` sharing one dictionary, since nothing is set back
    // afterwards as `recordWin` does with its copy.
    achievements->set(name, PlistValue(1));
    UserManager::saveUsers();
    return true;
}

} // namespace PlayerProgress
