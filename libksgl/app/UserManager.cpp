#include "app/UserManager.h"

#include <cstdio>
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

// The backup of the users file is named after it: "users.xml.bak".
constexpr const char* kBackupSuffix = ".bak";

// The profiles of the running game (the one-time initialisation runs first).
Users& users() {
    return AppState::current().users;
}

Users& loaded() {
    UserManager::loadUsers();
    return users();
}

// A users file that cannot be read is moved aside, named with the date and time beside it, so that the
// next save does not overwrite what may still be rescued from it. `instead` says what the game goes on
// with.
void keepDamagedFile(const std::string& filename, const std::string& instead) {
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
        KSLog("The players' file %@ cannot be read, nor moved aside (%s); it will be replaced at the next "
              "save, and %@",
              filename, error.message(), instead);
    } else {
        KSLog("The players' file %@ cannot be read; it is kept as %@ and %@", filename, aside, instead);
    }
}

// A name without the characters the users file cannot carry (the C0 controls but tab, line feed and
// carriage return), which the file's reader accepts as character references ("&#1;").
std::string cleanName(const std::string& name) {
    std::string clean;
    for (char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
            clean += c;
        }
    }
    return clean;
}

// Removes the temporary siblings of the users file and of its backup ("users.xml.XXXXXX" and
// "users.xml.bak.XXXXXX", made by the atomic write and the backup's link) that a program killed in the middle
// of a save left behind. One younger than a minute may be another running game's save in progress and is left
// alone.
void removeStaleTemporaryFiles(const std::string& filename) {
    const std::size_t slash = filename.rfind('/');
    const std::string name = slash == std::string::npos ? filename : filename.substr(slash + 1);
    const std::string backup = name + kBackupSuffix;
    for (const std::string& removed : KSRemoveStaleTemporaryFiles(
             KSFolderOf(filename), [&](std::string_view file) { return file == name || file == backup; })) {
        KSLog("users file: removed %@, left by a save that did not finish", removed);
    }
}

// The players of a users file, or nothing when it cannot be read or is not a players' file.
PlistDictionaryRef readUsersFile(const std::string& filename) {
    if (auto bytes = KSReadFile(filename)) {
        if (auto value = PropertyList::parse(*bytes)) {
            return value->asDictionary();
        }
    }
    return nullptr;
}

// Progress cannot be saved: logged each time, written to standard error once per running game (the log
// itself may be what cannot be written), and kept for the screens to show.
void noteSaveProblem(const std::string& reason) {
    Users& s = users();
    KSLog("Progress cannot be saved: %@", reason);
    if (s.save_problem.empty()) {
        s.save_problem = KSFolderOf(s.filename);
        std::fprintf(stderr, "Quillmoor cannot save progress in %s: %s\n", s.save_problem.c_str(),
                     reason.c_str());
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
    removeStaleTemporaryFiles(s.filename);
    const std::string folder = KSFolderOf(s.filename);
    if (!KSIsDirectory(folder) || !KSFileWritable(folder)) {
        noteSaveProblem(KSFormat("the folder %@ cannot be written", folder));
    }
    if (!KSFileExists(s.filename)) {
        return;
    }
    PlistDictionaryRef root = readUsersFile(s.filename);
    s.file_readable = root != nullptr;
    if (!root) {
        // The backup holds the players as the save before the last one left them.
        const std::string backup = s.filename + kBackupSuffix;
        root = KSFileExists(backup) ? readUsersFile(backup) : nullptr;
        s.restored_from_backup = root != nullptr;
        keepDamagedFile(s.filename, root ? "the players are loaded from the backup " + backup
                                         : std::string("the game starts without players"));
        if (!root) {
            root = std::make_shared<PlistDictionary>();
        }
    }
    std::size_t cleaned = 0;
    if (const PlistArrayRef& list = root->get("users").asArray()) {
        for (const PlistValue& entry : *list) {
            if (const PlistDictionaryRef& profile = entry.asDictionary()) {
                if (const std::string* name = profile->get("name").asString()) {
                    std::string clean = cleanName(*name);
                    if (clean != *name) {
                        ++cleaned;
                        profile->set("name", clean);
                    }
                }
                s.users.push_back(profile);
            } else {
                KSLog("users file: skipping an entry that is not a profile: %@", entry);
            }
        }
    }
    if (cleaned > 0) {
        KSLog("users file: %u names held control characters that the file cannot carry; they were taken out",
              cleaned);
    }
    const PlistValue& selected_name = root->get("selected_user_name");
    s.selected_idx = selected_name.isString() ? getUserIdx(cleanName(*selected_name.asString())) : -1;
    if (s.selected_idx == -1) {
        // An index outside the list (whatever its size in the file) selects no one.
        const PlistValue& index = root->get("selected_user_idx");
        const std::int64_t stored = index.isNone() ? 0 : index.intValue();
        s.selected_idx = stored >= 0 && static_cast<std::uint64_t>(stored) < s.users.size()
                             ? static_cast<std::int32_t>(stored)
                             : -1;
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
    // The file being replaced is kept as the backup, but only one this game read or wrote whole: a
    // damaged file that could not be moved aside never takes the place of a good backup. The file itself
    // is replaced only after the backup is made, so a game killed in between leaves both whole.
    if (s.file_readable) {
        const std::string backup_error = KSKeepCopy(s.filename, s.filename + kBackupSuffix);
        if (!backup_error.empty()) {
            KSLog("users file: no backup kept: %@", backup_error);
        }
    }
    std::string error = PropertyList::writeFile(PlistValue(root), s.filename);
    KSLog("UM SAVE err: %@", error);
    if (!error.empty()) {
        noteSaveProblem(error);
    } else {
        s.file_readable = true;
    }
}

bool UserManager::takeRestoredFromBackup() {
    Users& s = users();
    const bool restored = s.restored_from_backup;
    s.restored_from_backup = false;
    return restored;
}

std::optional<std::string> UserManager::takeSaveProblem() {
    Users& s = users();
    if (s.save_problem.empty() || s.save_problem_shown) {
        return std::nullopt;
    }
    s.save_problem_shown = true;
    return s.save_problem;
}

std::uint32_t UserManager::count() {
    return static_cast<std::uint32_t>(loaded().users.size());
}

std::int32_t UserManager::selectedIndex() {
    return loaded().selected_idx;
}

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

void UserManager::unload() {
    users() = Users{};
}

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
