#include "app/UserManager.h"

#include <ctime>
#include <filesystem>
#include <vector>

#include "app/AppState.h"
#include "app/Director.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "widgets/ItemList.h"

namespace {

using Users = UserProfiles;

// The profiles of the running game (the one-time initialisation runs first).
Users& users() { return AppState::current().users; }

Users& loaded() {
    UserManager::loadUsers();
    return users();
}

// A users file that cannot be read is moved aside, named with the date and time beside it, so that the
// next save does not overwrite what may still be rescued from it.
void keepDamagedFile(const std::string& filename) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    }
    std::string aside = filename + ".damaged-" + stamp;
    for (int n = 2; KSFileExists(aside); ++n) {
        aside = KSFormat("%@.damaged-%s-%i", filename, stamp, n);
    }
    std::error_code error;
    std::filesystem::rename(filename, aside, error);
    if (error) {
        KSLog(
            "The players' file %@ cannot be read, nor moved aside (%s); it will be replaced at the next save",
            filename, error.message());
    } else {
        KSLog("The players' file %@ cannot be read; it is kept as %@ and the game starts without players",
              filename, aside);
    }
}

} // namespace

void UserManager::loadUsers() {
    Users& s = users();
    if (s.loaded) {
        return;
    }
    s.loaded = true;
    if (s.filename.empty()) {
        s.filename = Director::getUserPath("users.xml");
    }
    KSLog("try to load users from %@", s.filename);
    s.users.clear();
    s.selected_idx = -1;
    if (!KSFileExists(s.filename)) {
        return;
    }
    PlistDictionaryRef root;
    if (auto bytes = KSReadFile(s.filename)) {
        if (auto value = PropertyList::parse(*bytes)) {
            root = value->asDictionary();
        }
    }
    if (!root) {
        keepDamagedFile(s.filename);
        root = std::make_shared<PlistDictionary>();
    }
    if (const PlistArrayRef& list = root->get("users").asArray()) {
        for (const PlistValue& entry : *list) {
            if (const PlistDictionaryRef& profile = entry.asDictionary()) {
                s.users.push_back(profile);
            } else {
                KSLog("users file: skipping an entry that is not a profile: %@", entry);
            }
        }
    }
    const PlistValue& selected_name = root->get("selected_user_name");
    s.selected_idx = selected_name.isString() ? getUserIdx(*selected_name.asString()) : -1;
    if (s.selected_idx == -1) {
        const PlistValue& index = root->get("selected_user_idx");
        s.selected_idx = index.isNone() ? 0 : static_cast<std::int32_t>(index.intValue());
    }
}

void UserManager::saveUsers() {
    Users& s = users();
    KSLog("saving users to %@", s.filename);
    auto root = std::make_shared<PlistDictionary>();
    auto list = std::make_shared<PlistArray>();
    for (const auto& profile : s.users) {
        list->append(PlistValue(profile));
    }
    root->set("users", PlistValue(list));
    if (PlistDictionaryRef selected = selectedUser()) {
        root->set("selected_user_name", selected->get("name"));
    }
    root->set("selected_user_idx", KSFormat("%i", s.selected_idx));
    std::string error = PropertyList::writeFile(PlistValue(root), s.filename);
    KSLog("UM SAVE err: %@", error);
}

std::uint32_t UserManager::count() { return static_cast<std::uint32_t>(loaded().users.size()); }

std::int32_t UserManager::selectedIndex() { return loaded().selected_idx; }

PlistDictionaryRef UserManager::selectedUser() {
    Users& s = loaded();
    if (s.selected_idx < 0 || static_cast<std::size_t>(s.selected_idx) >= s.users.size()) {
        return nullptr;
    }
    return s.users[static_cast<std::size_t>(s.selected_idx)];
}

PlistDictionaryRef UserManager::userAt(std::uint32_t index) {
    Users& s = loaded();
    return index < s.users.size() ? s.users[index] : nullptr;
}

std::int32_t UserManager::getUserIdx(std::string_view name) {
    Users& s = loaded();
    KSLog("getUserIdx: %@", name);
    for (std::size_t i = 0; i < s.users.size(); ++i) {
        const std::string* user_name = s.users[i]->get("name").asString();
        if (user_name != nullptr && *user_name == name) {
            KSLog("selecting user %@", name);
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

bool UserManager::checkUserName(std::string_view name) {
    Users& s = loaded();
    for (const auto& profile : s.users) {
        const std::string* user_name = profile->get("name").asString();
        if (user_name != nullptr && *user_name == name) {
            return false;
        }
    }
    return true;
}

void UserManager::addUser(std::string_view name) {
    Users& s = loaded();
    auto profile = std::make_shared<PlistDictionary>();
    profile->set("name", std::string(name));
    s.users.push_back(profile);
    s.selected_idx = static_cast<std::int32_t>(s.users.size()) - 1;
    saveUsers();
}

void UserManager::selectUser(std::string_view name) {
    Users& s = loaded();
    s.selected_idx = getUserIdx(name);
    saveUsers();
}

void UserManager::deleteSelectedUser() {
    Users& s = loaded();
    if (s.selected_idx >= 0 && static_cast<std::size_t>(s.selected_idx) < s.users.size()) {
        s.users.erase(s.users.begin() + s.selected_idx);
    }
    s.selected_idx = s.users.empty() ? -1 : 0;
    KSLog("users count = %i, selected_idx=%i", s.users.size(), s.selected_idx);
    saveUsers();
}

void UserManager::unload() { users() = Users{}; }

void UserManager::fillList(ItemList& list) {
    Users& s = loaded();
    list.clear();
    for (std::size_t i = 0; i < s.users.size(); ++i) {
        ListItem* item = list.addItem(s.users[i]->get("name").stringValue());
        if (static_cast<std::int32_t>(i) == s.selected_idx) {
            list.selectItem(item, true);
        }
    }
}
