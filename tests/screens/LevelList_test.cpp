// What the level list knows of a level: its gold time from the level file, and the medal a best time
// earns against it.

#include "LevelList.h"

#include <gtest/gtest.h>

#include "config.h"

namespace {
using LevelList::Medal;

// The levels of the small game root, found through the level path as the menu finds them.
class LevelListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = baseLevelsPath;
        baseLevelsPath = std::string(QM_SCREENS_ROOT) + "/";
    }
    void TearDown() override { baseLevelsPath = saved; }
    std::string saved;
};
} // namespace

TEST_F(LevelListTest, TheGoldTimeComesFromTheLevelFileAndIsZeroWithoutOne) {
    EXPECT_EQ(LevelList::goldTime("02"), 120);
    EXPECT_EQ(LevelList::goldTime("lose"), 0) << "a level file without \"gold_time\"";
    EXPECT_EQ(LevelList::goldTime("broken"), 0) << "a level file that does not parse";
    EXPECT_EQ(LevelList::goldTime("nowhere"), 0) << "no level file at all";
}

TEST(LevelListMedal, ABestTimeWithinTheGoldTimeIsGoldAndAnyOtherFinishSilver) {
    struct Case {
        std::uint32_t best;
        std::int64_t gold;
        Medal medal;
        const char* why;
    };
    const Case cases[] = {
        {0, 50, Medal::None, "never finished"},
        {1, 50, Medal::Gold, "well within"},
        {49, 50, Medal::Gold, "a second within"},
        {50, 50, Medal::Gold, "exactly the gold time"},
        {51, 50, Medal::Silver, "one second over"},
        {3725, 50, Medal::Silver, "long over"},
        {1, 0, Medal::Silver, "no gold time: any finish is silver"},
        {75, 0, Medal::Silver, "no gold time: any finish is silver"},
        {0, 0, Medal::None, "never finished, no gold time"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelList::medal(c.best, c.gold), c.medal)
            << c.best << " s against " << c.gold << " s: " << c.why;
    }
}
