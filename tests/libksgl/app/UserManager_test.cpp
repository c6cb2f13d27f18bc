/*
 * Checks how UserManager loads, selects, changes and saves the player profiles kept in users.xml,
 * and how it copes with files it cannot read or write. Profiles are loaded on first use and then
 * stay in memory until unload() or a shutdown, so a test writes its file first and then asks for a
 * count or a selection. Results are checked in memory, in the file read back from disk and in the
 * captured log. The later tests cover damaged files, the backup, failed saves, unusual names and
 * leftover temporary files.
 */
#include "app/UserManager.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/Director.h"
#include "core/KSFile.h"
#include "core/XMLElement.h"
#include "scene/Scene.h"
#include "support/TestSupport.h"
#include "widgets/ItemList.h"

namespace {

// UserManager is static, so its state would leak from one test into the next. The shutdown before
// and after each test prevents that, also when the test before belonged to another fixture.
class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shutdown();
        // Set after the shutdown, so that it applies to the game the test starts. The name is also
        // the last part of the folder below, and the two must agree.
        Director::setAppName("Quillmoor");
        folder = scope.folder().path() + "/Quillmoor";
        path = folder + "/users.xml";
    }
    void TearDown() override { Director::shutdown(); }

    // Puts a file in place behind UserManager's back; it has no effect on profiles already loaded
    // until they are unloaded. A failed ASSERT ends only this helper, not the test that called it.
    void writeUsersFile(const std::string& text) {
        KSCreateDirectories(folder);
        ASSERT_EQ(KSWriteFileAtomically(path, text), "");
    }

    // Parses the file again on each call, so the result shows what reached the disk and not what
    // UserManager holds in memory.
    PlistDictionaryRef savedFile() { return PropertyList::readDictionary(path); }

    UserFolderScope scope;
    std::string folder;
    std::string path;
};

// Builds a users file from comma-separated names, with `tail` placed as raw XML after the users
// array. For "Ann,Bob" the first comma is at 3, giving "Ann" and a new start of 4; no further
// comma is found, so the end 7 is used, giving "Bob", and the start of 8 ends the loop. Nothing is
// escaped, which lets a test pass character references inside a name. An empty string gives an
// empty array.
std::string usersFile(const std::string& names, const std::string& tail) {
    std::string users;
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t comma = names.find(',', start);
        if (comma == std::string::npos) {
            comma = names.size();
        }
        users += "<dict><key>name</key><string>" + names.substr(start, comma - start) + "</string></dict>";
        start = comma + 1;
    }
    return "<plist version=\"1.0\"><dict><key>users</key><array>" + users + "</array>" + tail +
           "</dict></plist>";
}

} // namespace

TEST_F(UserManagerTest, NoFileMeansNoProfilesAndNoSelection) {
    // The capture has to exist before the first UserManager call, because that call does the
    // loading and writes the line looked for below.
    LogCapture log;
    EXPECT_EQ(UserManager::count(), 0u);
    EXPECT_EQ(UserManager::selectedUser(), nullptr);
    EXPECT_EQ(UserManager::selectedIndex(), -1);
    EXPECT_TRUE(log.contains("try to load users from " + path));
    EXPECT_FALSE(KSFileExists(path)); // loading writes nothing
}

TEST_F(UserManagerTest, FillListShowsTheNamesInOrderWithTheSelectedOneHighlightedNotReported) {
    writeUsersFile(usersFile("Ann,Bob,Cy", "<key>selected_user_idx</key><string>1</string>"
                                           "<key>selected_user_name</key><string>Bob</string>"));
    // The list sits in a scene that owns the "picked:" operation, so a selection reported by
    // mistake would have somewhere to arrive and be seen.
    auto scene = DisplayObject::make<Scene>();
    std::vector<std::string> reported;
    scene->registerOperation(
        "picked:", Scene::OperationWithArg([&](const HandlerArg& a) { reported.push_back(a.text); }));
    auto list = DisplayObject::makeWithRect<ItemList>(KSMakeRect(0, 0, 200, 200));
    XMLAttributes attributes;
    attributes.set("on_select", "picked:");
    attributes.set("item_height", "30");
    list->setAttributes(attributes);
    scene->addChild(list);
    list->addItem("Stale"); // what the list showed before goes
    // Reads the list's children as text. A child that is no ListItem or has no text becomes "?",
    // so it fails the comparison instead of crashing the test.
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const auto& child : list->children()) {
            auto* item = dynamic_cast<ListItem*>(child.get());
            names.push_back(item != nullptr && item->text() != nullptr ? *item->text() : "?");
        }
        return names;
    };

    UserManager::fillList(*list);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    ListItem* selected = list->selectedItem();
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(selected->text(), nullptr);
    EXPECT_EQ(*selected->text(), "Bob");
    // Bob is the second item and the items are 30 high, so his starts at 30. The stale item
    // removed by the fill takes up no room.
    EXPECT_FLOAT_EQ(selected->rect().origin.y, 30.0f);
    EXPECT_TRUE(reported.empty()) << "showing the current player is no choice of the player's";

    // An unknown name clears the selection, and the fill that follows must also drop the highlight
    // the list still had on Bob.
    UserManager::selectUser("Nobody"); // no selection
    UserManager::fillList(*list);
    EXPECT_EQ(shown(), (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(list->selectedItem(), nullptr);
    EXPECT_TRUE(reported.empty());
}

TEST_F(UserManagerTest, AddingToAnEmptyListSelectsAndSaves) {
    LogCapture log;
    UserManager::addUser("Ann");
    EXPECT_EQ(UserManager::count(), 1u);
    ASSERT_TRUE(UserManager::selectedUser());
    EXPECT_EQ(UserManager::selectedUser()->get("name").stringValue(), "Ann");
    EXPECT_TRUE(log.contains("saving users to " + path));
    EXPECT_TRUE(log.contains("UM SAVE err: "));

    auto saved = savedFile();
    ASSERT_TRUE(saved);
    // The index is written as a string, not as an integer; loading accepts both forms.
    EXPECT_TRUE(saved->get("selected_user_idx").isString()); // stored as text
    EXPECT_EQ(saved->get("selected_user_idx").stringValue(), "0");
    EXPECT_EQ(saved->get("selected_user_name").stringValue(), "Ann");
    EXPECT_EQ(saved->get("users").asArray()->size(), 1u);
}

// With nobody selected the file holds the index -1 and no name key at all, rather than an empty
// name.
TEST_F(UserManagerTest, DeletingTheOnlyProfileLeavesNoSelection) {
    UserManager::addUser("Ann");
    UserManager::deleteSelectedUser();
    EXPECT_EQ(UserManager::count(), 0u);
    EXPECT_EQ(UserManager::selectedUser(), nullptr);
    auto saved = savedFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get("selected_user_idx").stringValue(), "-1");
    EXPECT_FALSE(saved->contains("selected_user_name"));
}

TEST_F(UserManagerTest, DeletingTheSelectedThirdSelectsTheFirst) {
    UserManager::addUser("Ann");
    UserManager::addUser("Bob");
    UserManager::addUser("Cy");
    // Each added profile becomes the selected one, so after three additions it is Cy at index 2.
    EXPECT_EQ(UserManager::selectedIndex(), 2);
    LogCapture log;
    // Removing index 2 leaves two profiles, and the selection goes to index 0 rather than to the
    // neighbour Bob. The new selection is saved at once.
    UserManager::deleteSelectedUser();
    EXPECT_TRUE(log.contains("users count = 2, selected_idx=0"));
    EXPECT_EQ(UserManager::selectedUser()->get("name").stringValue(), "Ann");
    EXPECT_EQ(savedFile()->get("selected_user_name").stringValue(), "Ann");
}

// A name that matches a profile wins over the index; one that matches nobody falls back to the
// index. With neither key the first profile is taken, whereas an index out of range selects
// nobody. The large values guard the conversion: cut to 32 bits, 4294967297 would become 1 and
// select Bob.
TEST_F(UserManagerTest, SelectionIsRestoredByNameBeforeIndex) {
    struct Case {
        std::string tail;
        std::int32_t selected;
    } cases[] = {
        {"<key>selected_user_name</key><string>Cy</string><key>selected_user_idx</key><string>0</string>", 2},
        {"<key>selected_user_name</key><string>Nobody</string><key>selected_user_idx</key><string>1</string>",
         1},
        {"<key>selected_user_idx</key><integer>1</integer>", 1}, // a number is accepted too
        {"", 0},                                                 // neither key: the first
        // Out of range, however large or small: nobody selected (2^32 would wrap to the first).
        {"<key>selected_user_idx</key><string>3</string>", -1},
        {"<key>selected_user_idx</key><string>4294967296</string>", -1},
        {"<key>selected_user_idx</key><integer>4294967297</integer>", -1},
        {"<key>selected_user_idx</key><string>-2</string>", -1},
    };
    for (const Case& c : cases) {
        // Drops the profiles of the case before, so that the selectedIndex() call below has to
        // read the new file.
        UserManager::unload();
        writeUsersFile(usersFile("Ann,Bob,Cy", c.tail));
        EXPECT_EQ(UserManager::selectedIndex(), c.selected) << c.tail;
        if (c.selected >= 0) {
            // Both calls must give the same record, not merely an equal one, because changes are
            // made through the selected record and must show in the list that is saved.
            EXPECT_EQ(UserManager::selectedUser(),
                      UserManager::userAt(static_cast<std::uint32_t>(c.selected)));
        } else {
            EXPECT_EQ(UserManager::selectedUser(), nullptr);
        }
    }
}

// checkUserName returns true when a name is still free. Neither letter case nor a trailing space
// is evened out, so "ann" and "Ann " count as new names beside "Ann".
TEST_F(UserManagerTest, NamesAreComparedExactly) {
    writeUsersFile(usersFile("Ann,Zoë", ""));
    EXPECT_FALSE(UserManager::checkUserName("Ann"));
    EXPECT_TRUE(UserManager::checkUserName("ann"));
    EXPECT_TRUE(UserManager::checkUserName("Ann "));
    EXPECT_FALSE(UserManager::checkUserName("Zoë"));
    EXPECT_EQ(UserManager::getUserIdx("Zoë"), 1);
    EXPECT_EQ(UserManager::getUserIdx("zoë"), -1);
}

TEST_F(UserManagerTest, SelectingAnUnknownNameClearsTheSelectionAndSaves) {
    writeUsersFile(usersFile("Ann,Bob", "<key>selected_user_name</key><string>Bob</string>"));
    LogCapture log;
    // Bob is selected by the file, so Ann's name in the saved file can only come from this call.
    UserManager::selectUser("Ann");
    EXPECT_TRUE(log.contains("getUserIdx: Ann"));
    EXPECT_TRUE(log.contains("selecting user Ann"));
    EXPECT_EQ(savedFile()->get("selected_user_name").stringValue(), "Ann");
    UserManager::selectUser("Nobody");
    EXPECT_EQ(UserManager::selectedUser(), nullptr);
    auto saved = savedFile();
    EXPECT_EQ(saved->get("selected_user_idx").stringValue(), "-1");
    EXPECT_FALSE(saved->contains("selected_user_name"));
}

TEST_F(UserManagerTest, ChangesToTheSelectedRecordAreSavedAndKeepTheirKeys) {
    writeUsersFile(usersFile("Ann", "<key>selected_user_name</key><string>Ann</string>"));
    PlistDictionaryRef user = UserManager::selectedUser();
    ASSERT_TRUE(user);
    // The returned record is the manager's own, not a copy: values set on it are written by the
    // next saveUsers() without being handed back.
    user->set("money", 120);
    user->set("sound_volume", 0.5);
    UserManager::saveUsers();
    // After the unload the values can only come from the file. The key order is checked too, as
    // new keys must follow the ones already there.
    UserManager::unload();
    PlistDictionaryRef again = UserManager::selectedUser();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get("money").intValue(), 120);
    EXPECT_DOUBLE_EQ(again->get("sound_volume").doubleValue(), 0.5);
    EXPECT_EQ(again->keys(), (std::vector<std::string>{"name", "money", "sound_volume"}));
}

TEST_F(UserManagerTest, AnUnparsableFileIsKeptAsideAndNeverOverwritten) {
    const std::string garbage = "<plist><dict><key>users</key><array><dict>";
    writeUsersFile(garbage);
    LogCapture log;
    // This first use loads the file, and the move to another name happens during that load, before
    // any save could overwrite the player's data.
    EXPECT_EQ(UserManager::count(), 0u);
    EXPECT_EQ(UserManager::selectedUser(), nullptr);
    EXPECT_FALSE(KSFileExists(path)) << "moved aside at once";
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Finding the prefix at position 0 means the name starts with it. What follows the prefix
        // is not known to the test, so the folder is searched.
        if (entry.path().filename().string().rfind("users.xml.damaged-", 0) == 0) {
            aside.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(KSReadFile(aside[0]), garbage);
    EXPECT_TRUE(log.contains("The players' file " + path + " cannot be read; it is kept as " + aside[0] +
                             " and the game starts without players"));

    UserManager::addUser("Ann");
    auto saved = savedFile();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get("users").asArray()->size(), 1u);
    EXPECT_EQ(KSReadFile(aside[0]), garbage) << "the next save leaves it alone";

    // A second damaged file never takes the place of the first, in the same second or not.
    writeUsersFile(garbage + "2");
    UserManager::unload();
    EXPECT_EQ(UserManager::count(), 0u);
    std::size_t kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        kept += entry.path().filename().string().rfind("users.xml.damaged-", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(kept, 2u);
    EXPECT_EQ(KSReadFile(aside[0]), garbage);
}

// Each save keeps the file it replaces as "users.xml.bak": the players as the save before left them.
TEST_F(UserManagerTest, ASaveKeepsTheFileItReplacesAsTheBackup) {
    writeUsersFile(usersFile("Ann", ""));
    // The first save replaces a file with Ann alone, so the backup has one player. The next
    // replaces the file with Ann and Bob, so the backup has two while the file itself has three:
    // the backup is one save behind.
    UserManager::addUser("Bob");
    PlistDictionaryRef backup = PropertyList::readDictionary(path + ".bak");
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->get("users").asArray()->size(), 1u) << "Ann alone, as the file was before";
    UserManager::addUser("Cy");
    EXPECT_EQ(PropertyList::readDictionary(path + ".bak")->get("users").asArray()->size(), 2u);
    EXPECT_EQ(savedFile()->get("users").asArray()->size(), 3u);
    EXPECT_FALSE(UserManager::takeRestoredFromBackup()) << "nothing was restored";
}

// A users file that cannot be read: kept aside as before, the players come from the backup (one log line,
// the screens told once), and the first save writes the file again without touching the good backup.
// A backup that cannot be read either leaves the game without players, and no one is told of a backup.
TEST_F(UserManagerTest, AnUnreadableFileIsReplacedByItsBackup) {
    const std::string garbage = "<plist><dict><key>users</key><array><dict>";
    struct Case {
        const char* what;
        std::string backup;
        std::uint32_t players;
    } cases[] = {
        {"a good backup", usersFile("Ann,Bob", "<key>selected_user_name</key><string>Bob</string>"), 2},
        {"a damaged backup", garbage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserManager::unload();
        // Both cases use the same folder, so the moved file and the backup of the first must go
        // before the second is set up.
        std::filesystem::remove_all(folder);
        writeUsersFile(garbage);
        ASSERT_EQ(KSWriteFileAtomically(path + ".bak", c.backup), "");
        LogCapture log;
        EXPECT_EQ(UserManager::count(), c.players);
        EXPECT_FALSE(KSFileExists(path)) << "the damaged file is moved aside";
        bool logged = false;
        for (const std::string& line : log.lines) {
            // Only the start and the end of the line are compared, because the name under which
            // the damaged file is kept stands between them. The end tells which of the two
            // outcomes was logged.
            logged |= line.starts_with("The players' file " + path + " cannot be read; it is kept as ") &&
                      line.ends_with(c.players > 0
                                         ? " and the players are loaded from the backup " + path + ".bak\n"
                                         : " and the game starts without players\n");
        }
        EXPECT_TRUE(logged);
        // Asking also clears the notice, so the second call returns false even after a restore.
        EXPECT_EQ(UserManager::takeRestoredFromBackup(), c.players > 0);
        EXPECT_FALSE(UserManager::takeRestoredFromBackup()) << "told once";
        if (c.players > 0) {
            EXPECT_EQ(UserManager::selectedUser()->get("name").stringValue(), "Bob");
        }
        // The damaged file has been moved away, so this save finds no file to turn into a backup.
        // The old backup must stay byte for byte the same, even when it is itself damaged, and the
        // new file holds the loaded players plus Cy.
        UserManager::addUser("Cy");
        EXPECT_EQ(KSReadFile(path + ".bak"), c.backup) << "no file of the players replaced the backup";
        EXPECT_EQ(savedFile()->get("users").asArray()->size(), c.players + 1);
    }
}

// Indices count the profiles that were kept, not the entries of the array: Ann is second in the
// file but has index 0. An index past the end gives null.
TEST_F(UserManagerTest, EntriesThatAreNoProfilesAreSkipped) {
    writeUsersFile("<plist><dict><key>users</key><array><string>stray</string>"
                   "<dict><key>name</key><string>Ann</string></dict></array></dict></plist>");
    EXPECT_EQ(UserManager::count(), 1u);
    EXPECT_EQ(UserManager::userAt(0)->get("name").stringValue(), "Ann");
    EXPECT_EQ(UserManager::userAt(1), nullptr);
}

// A save that fails (here the file's place is taken by a folder) is logged, keeps what was there, and
// is reported to the screens once per running game with the folder where progress cannot be saved.
TEST_F(UserManagerTest, AFailedSaveIsLoggedKeepsThePreviousStateAndIsToldOnce) {
    UserManager::addUser("Ann");
    EXPECT_FALSE(UserManager::takeSaveProblem()) << "nothing failed yet";
    // A folder that is not empty takes the file's place, so replacing it with the new file fails.
    // The folder inside it then shows that the failed save did not delete anything to make room.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/inside");
    LogCapture log;
    // Two saves fail here, yet the problem may be handed out only once below. The two additions
    // themselves raise no error to the caller.
    UserManager::addUser("Bob");
    UserManager::addUser("Cy");
    bool logged_error = false;
    for (const auto& line : log.lines) {
        logged_error |= line.rfind("Progress cannot be saved: cannot replace " + path, 0) == 0;
    }
    EXPECT_TRUE(logged_error);
    EXPECT_TRUE(KSIsDirectory(path + "/inside"));
    EXPECT_EQ(UserManager::takeSaveProblem(), folder);
    EXPECT_FALSE(UserManager::takeSaveProblem()) << "told once";
}

// A folder that cannot be made (a file where it should be) is a save problem as soon as the players
// are loaded, before anything is saved.
TEST_F(UserManagerTest, AFolderThatCannotBeWrittenIsToldAtLoading) {
    // A plain file now has the folder's name, so the folder cannot be created. No profile is added
    // in this test, so the report has to come from the load that count() starts.
    ASSERT_EQ(KSWriteFileAtomically(folder, "a file where the folder should be"), "");
    LogCapture log;
    EXPECT_EQ(UserManager::count(), 0u);
    EXPECT_TRUE(log.contains("Progress cannot be saved: the folder " + folder + " cannot be written"));
    EXPECT_EQ(UserManager::takeSaveProblem(), folder);
}

// Names with control characters (which the reader takes from character references) are cleaned once,
// with one log line, and every later save writes the whole file.
TEST_F(UserManagerTest, ControlCharactersInNamesAreTakenOutAndSavesGoOn) {
    // The file has no index, so the selection rests on the name alone. If only the profile names
    // were cleaned, the selected name would match nobody and the first profile would be taken;
    // index 1 below rules that out.
    writeUsersFile(
        usersFile("A&#1;nn,Bo&#27;b&#2;", "<key>selected_user_name</key><string>Bo&#27;b&#2;</string>"));
    LogCapture log;
    ASSERT_EQ(UserManager::count(), 2u);
    EXPECT_EQ(UserManager::userAt(0)->get("name").stringValue(), "Ann");
    EXPECT_EQ(UserManager::userAt(1)->get("name").stringValue(), "Bob");
    EXPECT_EQ(UserManager::selectedIndex(), 1) << "the selected name is cleaned the same way";
    // The number counts names, not characters: the second name held two control characters but
    // adds one.
    EXPECT_TRUE(log.contains(
        "users file: 2 names held control characters that the file cannot carry; they were taken out"));
    // This character is set after loading, so the cleaning done at load cannot catch it. It has to
    // be taken out during the save, which also covers values other than names.
    UserManager::selectedUser()->set("note", std::string("still\x01here"));
    UserManager::addUser("Cy");
    PlistDictionaryRef saved = savedFile();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->get("users").asArray()->size(), 3u);
    EXPECT_EQ(saved->get("users").asArray()->at(0).asDictionary()->get("name").stringValue(), "Ann");
    EXPECT_EQ(saved->get("users").asArray()->at(1).asDictionary()->get("note").stringValue(), "stillhere");
    EXPECT_FALSE(UserManager::takeSaveProblem());
}

// Spaces are part of a name: inside it, doubled and at its ends, through a save and a load, and the
// selection is found again by its spaced name.
TEST_F(UserManagerTest, NamesWithSpacesKeepThemThroughTheFile) {
    const std::string names[] = {"Mary Ann", "Jo  Lee", " Ed ", "Zoë van Dijk"};
    for (const std::string& name : names) {
        UserManager::addUser(name);
    }
    UserManager::selectUser("Jo  Lee");
    // Everything below is read from the file, so the spaces must have survived both the writing
    // and the parsing.
    UserManager::unload();
    ASSERT_EQ(UserManager::count(), std::size(names));
    for (std::uint32_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(UserManager::userAt(i)->get("name").stringValue(), names[i]);
    }
    // "Jo  Lee" with its two spaces is the second name added, and the last one added, at index 3,
    // would be the selection if selectUser had failed to match it.
    EXPECT_EQ(UserManager::selectedIndex(), 1);
    EXPECT_EQ(savedFile()->get("selected_user_name").stringValue(), "Jo  Lee");
    EXPECT_TRUE(UserManager::checkUserName("Mary  Ann")) << "another name";
    EXPECT_FALSE(UserManager::checkUserName("Mary Ann")) << "taken";
    // The selection is found by its name even when the index points elsewhere.
    UserManager::unload();
    writeUsersFile(usersFile("Mary Ann,Jo  Lee", "<key>selected_user_name</key><string>Jo  Lee</string>"
                                                 "<key>selected_user_idx</key><string>0</string>"));
    EXPECT_EQ(UserManager::selectedIndex(), 1);
}

// Temporary siblings of the users file left by a save that was killed are removed when the players are
// loaded; a young one (another game's save in progress) and other files stay.
TEST_F(UserManagerTest, StaleTemporaryFilesOfTheUsersFileAreRemoved) {
    writeUsersFile(usersFile("Ann", ""));
    // Five minutes back is old enough for a leftover to be removed, while a file just written is
    // not.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    // Leftovers are recognised by a dot and six characters after the name of the users file or of
    // its backup. "young1" has six as well and is spared only by its age; "toolong7" has eight,
    // and the last two names do not fit the pattern either.
    for (const char* name :
         {"users.xml.Ab12Cd", "users.xml.zzzzzz", "users.xml.bak.Xy34Zw", "users.xml.young1",
          "users.xml.toolong7", "users.xml.damaged-20260101-101010", "levels.xml.Ab12Cd"}) {
        // The content breaks off in the middle of a tag, as after an interrupted save.
        ASSERT_EQ(KSWriteFileAtomically(folder + "/" + name, "<?xml version=\"1.0\"?><plist><dict><key>us"),
                  "");
        if (std::string(name) != "users.xml.young1") {
            std::filesystem::last_write_time(folder + "/" + name, old);
        }
    }
    LogCapture log;
    EXPECT_EQ(UserManager::count(), 1u);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    // A directory iterator gives the entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    // Of the eight files, the users file included, the three old ones that fit the pattern are
    // gone.
    EXPECT_EQ(left,
              (std::vector<std::string>{"levels.xml.Ab12Cd", "users.xml", "users.xml.damaged-20260101-101010",
                                        "users.xml.toolong7", "users.xml.young1"}));
    EXPECT_TRUE(log.contains("users file: removed " + folder +
                             "/users.xml.Ab12Cd, left by a save that did not finish"));
    EXPECT_TRUE(log.contains("users file: removed " + folder +
                             "/users.xml.bak.Xy34Zw, left by a save that did not finish"))
        << "the backup's too";
}
