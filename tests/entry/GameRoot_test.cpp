#include "GameRoot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

// A prefix with the build's game root (stage/ with the executable beside data/), an installed one
// (games/ for the executable, share/quillmoor/data) and folders without data.
class GameRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder :
             {"stage/data", "usr/games", "usr/share/quillmoor/data", "bare/games", "custom/data", "empty"}) {
            fs::create_directories(dir.file(folder));
        }
    }
    TempDir dir;
};

TEST_F(GameRootTest, TheVariableFirstThenBesideTheExecutableThenTheInstalledFolder) {
    struct Case {
        const char* variable; // nullptr: unset
        const char* executable_folder;
        const char* expected; // relative to the test's folder
    } cases[] = {
        {nullptr, "stage", "stage"},                   // the build's game root
        {nullptr, "usr/games", "usr/share/quillmoor"}, // installed: found from the executable's folder
        {"", "usr/games", "usr/share/quillmoor"},      // an empty variable counts as unset
        {"custom", "stage", "custom"},                 // the variable wins over the executable's data
        {"custom", "usr/games", "custom"},
    };
    for (const Case& c : cases) {
        const std::string variable = c.variable && c.variable[0] ? dir.file(c.variable) : std::string();
        const GameRootChoice choice = findGameRoot(c.variable ? variable.c_str() : nullptr,
                                                   dir.file(c.executable_folder), "../share/quillmoor");
        EXPECT_EQ(choice.folder, dir.file(c.expected)) << c.executable_folder << " " << choice.problem;
        EXPECT_EQ(choice.problem, "");
    }
}

TEST_F(GameRootTest, NoDataFolderIsAProblemThatSaysWhereItLooked) {
    GameRootChoice choice = findGameRoot(nullptr, dir.file("bare/games"), "../share/quillmoor");
    EXPECT_EQ(choice.folder, "");
    EXPECT_NE(choice.problem.find(dir.file("bare/games")), std::string::npos) << choice.problem;
    EXPECT_NE(choice.problem.find(dir.file("bare/share/quillmoor")), std::string::npos) << choice.problem;
    EXPECT_NE(choice.problem.find("QUILLMOOR_GAME_ROOT"), std::string::npos) << choice.problem;

    const std::string empty = dir.file("empty");
    choice = findGameRoot(empty.c_str(), dir.file("stage"), "../share/quillmoor");
    EXPECT_EQ(choice.folder, "") << "a variable naming a folder without data is not passed over";
    EXPECT_EQ(choice.problem, "QUILLMOOR_GAME_ROOT names " + empty + ", which holds no data folder");

    choice = findGameRoot(nullptr, "", "../share/quillmoor");
    EXPECT_EQ(choice.folder, "");
    EXPECT_NE(choice.problem.find("set QUILLMOOR_GAME_ROOT"), std::string::npos) << choice.problem;
}
