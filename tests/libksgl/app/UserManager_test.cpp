#include "app/UserManager.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "app/Director.h"
#include "core/KSFile.h"
#include "core/XMLElement.h"
#include "scene/Scene.h"
#include "widgets/ItemList.h"
#include "support/TestSupport.h"

namespace {

class UserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shutdown();
        Director::setAppName("Quillmoor");
        folder = scope.folder().path() + "/Quillmoor";
        path = folder + "/users.xml";
    }
    void TearDown() override { Director::shutdown(); }

    void writeUsersFile(const std::string& text) {
        KSCreateDirectories(folder);
        ASSERT_EQ(KSWriteFileAtomically(path, text), "");
    }

    PlistDictionaryRef savedFile() { return PropertyList::readDictionary(path); }

    UserFolderScope scope;
    std::string folder;
    std::string path;
};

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
    return "<plist version=\"1.0\"><dict><key>users</key><array>" + users + "</array>" + tail + "</dict></plist>";
}

} // namespace

TEST_F(UserManagerTest, NoFileMeansNoProfilesAndNoSelection) {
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
    auto scene = DisplayObject::make<Scene>();
    std::vector<std::string> reported;
    scene->registerOperation("picked:", Scene::OperationWithArg([&](const HandlerArg& a) { reported.push_back(a.text); }));
    auto list = DisplayObject::makeWithRect<ItemList>(KSMakeRect(0, 0, 200, 200));
    XMLAttributes attributes;
    attributes.set("on_select", "picked:");
    attributes.set("item_height", "30");
    list->setAttributes(attributes);
    scene->addChild(list);
    list->addItem("Stale"); // what the list showed before goes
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
    EXPECT_FLOAT_EQ(selected->rect().origin.y, 30.0f);
    EXPECT_TRUE(reported.empty()) << "showing the current player is no choice of the player's";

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
    EXPECT_TRUE(saved->get("selected_user_idx").isString()); // stored as text
    EXPECT_EQ(saved->get("selected_user_idx").stringValue(), "0");
    EXPECT_EQ(saved->get("selected_user_name").stringValue(), "Ann");
    EXPECT_EQ(saved->get("users").asArray()->size(), 1u);
}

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
    EXPECT_EQ(UserManager::selectedIndex(), 2);
    LogCapture log;
    UserManager::deleteSelectedUser();
    EXPECT_TRUE(log.contains("users count = 2, selected_idx=0"));
    EXPECT_EQ(UserManager::selectedUser()->get("name").stringValue(), "Ann");
    EXPECT_EQ(savedFile()->get("selected_user_name").stringValue(), "Ann");
}

TEST_F(UserManagerTest, SelectionIsRestoredByNameBeforeIndex) {
    struct Case {
        std::string tail;
        std::int32_t selected;
    } cases[] = {
        {"<key>selected_user_name</key><string>Cy</string><key>selected_user_idx</key><string>0</string>", 2},
        {"<key>selected_user_name</key><string>Nobody</string><key>selected_user_idx</key><string>1</string>", 1},
        {"<key>selected_user_idx</key><integer>1</integer>", 1}, // a number is accepted too
        {"", 0},                                                 // neither key: the first
        {"<key>selected_user_idx</key><string>7</string>", 7},   // out of range: nobody selected
    };
    for (const Case& c : cases) {
        UserManager::unload();
        writeUsersFile(usersFile("Ann,Bob,Cy", c.tail));
        EXPECT_EQ(UserManager::selectedIndex(), c.selected) << c.tail;
        if (c.selected < 3) {
            EXPECT_EQ(UserManager::selectedUser(), UserManager::userAt(static_cast<std::uint32_t>(c.selected)));
        } else {
            EXPECT_EQ(UserManager::selectedUser(), nullptr);
        }
    }
}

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
    user->set("money", 120);
    user->set("sound_volume", 0.5);
    UserManager::saveUsers();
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
    EXPECT_EQ(UserManager::count(), 0u);
    EXPECT_EQ(UserManager::selectedUser(), nullptr);
    EXPECT_FALSE(KSFileExists(path)) << "moved aside at once";
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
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

TEST_F(UserManagerTest, EntriesThatAreNoProfilesAreSkipped) {
    writeUsersFile("<plist><dict><key>users</key><array><string>stray</string>"
                   "<dict><key>name</key><string>Ann</string></dict></array></dict></plist>");
    EXPECT_EQ(UserManager::count(), 1u);
    EXPECT_EQ(UserManager::userAt(0)->get("name").stringValue(), "Ann");
    EXPECT_EQ(UserManager::userAt(1), nullptr);
}

TEST_F(UserManagerTest, FailedSaveIsLoggedAndKeepsThePreviousFile) {
    UserManager::addUser("Ann");
    std::string before = *KSReadFile(path);
    PlistDictionaryRef user = UserManager::selectedUser();
    user->set("bad", "control\x01character");
    LogCapture log;
    UserManager::saveUsers();
    bool logged_error = false;
    for (const auto& line : log.lines) {
        logged_error |= line.rfind("UM SAVE err: ", 0) == 0 && line != "UM SAVE err: \n";
    }
    EXPECT_TRUE(logged_error);
    EXPECT_EQ(KSReadFile(path), before);
}
