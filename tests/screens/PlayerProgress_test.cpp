// The progress keys of the player's record: defaults, odd stored values, and "last_level" that only rises.

#include "PlayerProgress.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
class Progress : public ::testing::Test {
protected:
    void SetUp() override { Director::shutdown(); }
    void TearDown() override { Director::shutdown(); }
    UserFolderScope users;
};
} // namespace

TEST_F(Progress, WithoutAPlayerNothingIsReadOrWritten) {
    EXPECT_EQ(PlayerProgress::lastLevel(), 0u);
    EXPECT_FALSE(PlayerProgress::raiseLastLevel(3));
    PlayerProgress::markTutorialSeen("basics");
    EXPECT_FALSE(PlayerProgress::tutorialSeen("basics"));
    EXPECT_FALSE(KSFileExists(Director::getUserPath("users.xml")));
}

TEST_F(Progress, StoredCountsAreReadWithinTheirRange) {
    UserManager::addUser("pat");
    PlistDictionaryRef user = UserManager::selectedUser();
    const std::pair<PlistValue, std::uint32_t> cases[] = {
        {PlistValue(), 0u},    {PlistValue(12), 12u},
        {PlistValue(-5), 0u},  {PlistValue(4294967296LL), 4294967295u},
        {PlistValue(7.9), 7u}, {PlistValue("x"), 0u},
    };
    for (const auto& [stored, read] : cases) {
        user->set("last_level", stored);
        user->set("best_endless_score", stored);
        EXPECT_EQ(PlayerProgress::lastLevel(), read) << stored.description();
        EXPECT_EQ(PlayerProgress::bestEndlessScore(), read) << stored.description();
    }
}

TEST_F(Progress, TheUnlockedLevelOnlyRisesAndIsSavedAtOnce) {
    UserManager::addUser("pat");
    EXPECT_TRUE(PlayerProgress::raiseLastLevel(2));
    EXPECT_FALSE(PlayerProgress::raiseLastLevel(1));
    EXPECT_FALSE(PlayerProgress::raiseLastLevel(2));
    UserManager::unload();
    EXPECT_EQ(PlayerProgress::lastLevel(), 2u) << "read back from the users file";
}
