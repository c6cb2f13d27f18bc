// The progress keys of the player's record: defaults, odd stored values, and "last_level" that only rises.

#include "PlayerProgress.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "app/UserManager.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
// The Director is shut down on both sides of a test, so no player or setting passes from one to
// the next. The user folder is a member: it is set up before SetUp and outlives TearDown, so the
// second shutdown still runs with the folder in place.
class Progress : public ::testing::Test {
protected:
    void SetUp() override { Director::shutdown(); }
    void TearDown() override { Director::shutdown(); }
    UserFolderScope users;
};
} // namespace

// With no player selected, reads give zero or false and writes are dropped without an error. The
// last check makes sure that the attempts did not create a users file either.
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
    // Values outside 32 unsigned bits are held at the nearest end: −5 reads as 0, and 4294967296,
    // one more than the largest, reads as 4294967295 instead of wrapping round to 0. Fractions are
    // cut off, so 7.9 gives 7, and a missing value or a text counts as 0.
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

// The result tells whether the stored level changed, so an equal level gives false just as a lower
// one does.
TEST_F(Progress, TheUnlockedLevelOnlyRisesAndIsSavedAtOnce) {
    UserManager::addUser("pat");
    EXPECT_TRUE(PlayerProgress::raiseLastLevel(2));
    EXPECT_FALSE(PlayerProgress::raiseLastLevel(1));
    EXPECT_FALSE(PlayerProgress::raiseLastLevel(2));
    // Unloading drops the records held in memory. The test saves nothing itself, so the 2 read
    // next must have been written by raiseLastLevel.
    UserManager::unload();
    EXPECT_EQ(PlayerProgress::lastLevel(), 2u) << "read back from the users file";
}

TEST_F(Progress, AWinKeepsTheFasterWholeSecondsAndTheMoney) {
    UserManager::addUser("pat");
    PlistDictionaryRef user = UserManager::selectedUser();
    const std::string level = "data/levels/04.plist.xml";
    struct Case {
        long long stored; // −1: no entry
        float played;
        long long expected;
    };
    // The time played is cut to whole seconds before it is compared: 60.4 becomes 60 and does not
    // beat 60, while 59.9 becomes 59 and does. A stored 0 stands for no time yet, so 70 replaces
    // it, and with no entry at all 12 is simply taken.
    const Case cases[] = {{60, 60.4f, 60}, {60, 59.9f, 59}, {0, 70.2f, 70}, {-1, 12.7f, 12}};
    for (const Case& c : cases) {
        // A new dictionary for each case keeps earlier results out, and the entry for level 05
        // shows whether a win touches its neighbours.
        auto times = std::make_shared<PlistDictionary>();
        times->set("data/levels/05.plist.xml", PlistValue(33));
        if (c.stored >= 0) {
            times->set(level, PlistValue(c.stored));
        }
        user->set("best_times", PlistValue(times));
        PlayerProgress::recordWin(level, c.played, 103);
        UserManager::unload();
        // The record must be fetched again after the unload; the next case would otherwise write
        // its times into the old one, which is no longer the player's.
        user = UserManager::selectedUser();
        ASSERT_TRUE(user) << "read back from the users file";
        EXPECT_EQ(PlayerProgress::bestTime(level), static_cast<std::uint32_t>(c.expected)) << c.played;
        EXPECT_EQ(PlayerProgress::bestTime("data/levels/05.plist.xml"), 33u) << "other levels' times stay";
        EXPECT_EQ(PlayerProgress::tokens(), 103u);
    }
}

TEST_F(Progress, TheBestChallengeScoreOnlyRises) {
    UserManager::addUser("pat");
    // Any score above 0 is a rise for a new player, since a missing score reads as 0.
    EXPECT_TRUE(PlayerProgress::raiseBestEndlessScore(30));
    EXPECT_FALSE(PlayerProgress::raiseBestEndlessScore(30));
    EXPECT_FALSE(PlayerProgress::raiseBestEndlessScore(10));
    UserManager::unload();
    EXPECT_EQ(PlayerProgress::bestEndlessScore(), 30u);
}

TEST_F(Progress, AnAchievementIsKeptOnce) {
    UserManager::addUser("pat");
    EXPECT_TRUE(PlayerProgress::addAchievement("5balls"));
    EXPECT_FALSE(PlayerProgress::addAchievement("5balls"));
    UserManager::unload();
    const PlistDictionaryRef& earned = UserManager::selectedUser()->get("achivements").asDictionary();
    ASSERT_TRUE(earned);
    // The badge is stored under its name with the value 1, the form in which the main menu's tests
    // set it up too.
    EXPECT_EQ(earned->get("5balls").intValue(), 1);
    EXPECT_FALSE(PlayerProgress::addAchievement("5balls")) << "also after the file was read back";
}
