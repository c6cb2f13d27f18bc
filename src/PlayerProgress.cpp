#include "PlayerProgress.h"

#include <algorithm>
#include <limits>

#include "app/UserManager.h"
#include "core/KSLog.h"

namespace {
// A stored count read as an unsigned 32-bit number: negative values count as 0, larger ones are held
// at the top of the range (a hand-edited file must not wrap round to an unlocked map or a lost score).
std::uint32_t countValue(const PlistValue& value) {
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
    return tutorials && tutorials->contains(name);
}

void markTutorialSeen(const std::string& name) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return;
    }
    PlistValue tutorials = user->get("tutorials").asDictionary() ? user->get("tutorials").deepCopy()
                                                                 : PlistValue::makeDictionary();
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

} // namespace PlayerProgress
