// The clock, the end of a level and the time bonus. (What a level's end means for the player's record is
// the game screen's to keep: tests/screens.)

#include "BoardFixture.h"
#include "app/Director.h"
#include "config.h"

using BoardLevelEnd = BoardTest;

namespace {

// A progress display for "gold_time_progress".
class TestProgress : public DisplayObject, public KSProgressDisplay {
public:
    void setValue(float v) override { value = v; }
    // Starts outside the range from 0 to 1 that the board reports, so a display that was never
    // updated cannot pass for an empty one.
    float value = -1.0f;
};

} // namespace

class BoardLevelEndHud : public BoardLevelEnd {
protected:
    // Returns the scene's child of that name, adding an empty one if there is none. The local
    // reference ends with the function, so the pointer stays valid because the scene holds the
    // object.
    DisplayObject* named(const std::string& name) {
        if (DisplayObject* object = scene->getChildByName(name)) {
            return object;
        }
        auto object = DisplayObject::make();
        object->setName(name);
        scene->addChild(object);
        return object.get();
    }
    std::string text(const std::string& name) {
        const std::string* t = named(name)->text();
        // Keeps an object that never got a text apart from one whose text is empty.
        return t != nullptr ? *t : "(none)";
    }
    void SetUp() override {
        BoardLevelEnd::SetUp();
        // The base class has to set up the scene first. The labels are then in place before a test
        // loads its board, so the board has something to write to from the start.
        for (const char* name :
             {"score", "time", "gold_time_value", "money", "final_score", "final_time", "final_endless_score",
              "final_endless_time", "bonus_time", "level_money", "bonus_money", "total_level_money"}) {
            named(name);
        }
        progress = KSMake<TestProgress>();
        progress->init();
        progress->setName("gold_time_progress");
        scene->addChild(progress);
    }
    Ref<TestProgress> progress;
};

TEST_F(BoardLevelEndHud, RemovingTheLastPlateWinsAtOnceWithTheTimeBonus) {
    money = 100;
    LevelSpec spec;
    // The '2' at (2,0) is the only plate. Moving the ball from (2,1) onto it completes three '1'
    // in the top row, so a single move makes the line, clears the plate and wins.
    spec.map = gridRows({"11211", "11111"});
    spec.balls = gridRows({"11", "00100"});
    spec.options = {{"gold_time", "<integer>120</integer>"}};
    Board& b = load(spec);
    EXPECT_EQ(text("money"), "100");
    // Runs the clock to just short of 95.5 seconds at 60 frames a second: 5730 frames, less those
    // already played while loading, less two for the move. If loading took 15 frames, 5713 would
    // remain.
    frames(static_cast<int>(95.5f * 60.0f) - static_cast<int>(b.playTime() * 60.0f + 0.5f) - 2);
    EXPECT_EQ(text("gold_time_value"), "00:25");
    EXPECT_NEAR(progress->value, (120.0f - b.playTime()) / 120.0f, 1e-5);
    ASSERT_TRUE(move(2, 1, 2, 0)); // one cell: two frames, the landing in the second
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::Won);
    EXPECT_TRUE(b.pause());
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(scene->calls, std::vector<std::string>{"win"});
    EXPECT_NEAR(b.playTime(), 95.5f, 0.05f);
    EXPECT_EQ(b.levelMoney(), 1u);
    // About 24.5 of the 120 seconds are left, which holds two full tens and so pays 2.
    EXPECT_EQ(b.currentMoney(), 100u + 1u + 2u) << "two whole tens of seconds left";
    EXPECT_EQ(text("final_score"), "40");
    EXPECT_EQ(text("final_time"), "01:36");
    EXPECT_EQ(text("bonus_time"), "00:25");
    EXPECT_EQ(text("level_money"), "1");
    EXPECT_EQ(text("bonus_money"), "2");
    EXPECT_EQ(text("total_level_money"), "3");
    const std::vector<std::string> effects = takeEffects();
    EXPECT_NE(std::find(effects.begin(), effects.end(), "win"), effects.end());

    // The clock stands still after the end; children still advance.
    const float ended = b.playTime();
    frames(30);
    EXPECT_EQ(b.playTime(), ended);
}

TEST_F(BoardLevelEndHud, AWinWithoutAGoldTimeHasNoBonus) {
    LevelSpec spec;
    spec.map = gridRows({"11211", "11111"});
    spec.balls = gridRows({"11", "00100"});
    Board& b = load(spec);
    frames(static_cast<int>(12.7f * 60.0f) - static_cast<int>(b.playTime() * 60.0f + 0.5f) - 2);
    ASSERT_TRUE(move(2, 1, 2, 0));
    ASSERT_EQ(b.levelEnd(), Board::LevelEnd::Won);
    EXPECT_NEAR(b.playTime(), 12.7f, 0.02f);
    EXPECT_EQ(text("gold_time_value"), "00:00") << "no gold time";
    EXPECT_EQ(text("bonus_time"), "00:00");
    EXPECT_EQ(text("bonus_money"), "0");
    EXPECT_EQ(b.currentMoney(), 1u) << "the last plate of the cell only";
}

TEST_F(BoardLevelEndHud, AnEndlessLevelNeverWinsAndIsLostWhenItFillsUp) {
    LevelSpec spec;
    // A map without any plate makes the level endless. Having no plates left is therefore its
    // normal state and must not count as a win.
    spec.map = gridRows({"11111"});
    spec.balls = gridRows({"11030"});
    Board& b = load(spec);
    b.removeAllPlates();
    b.checkWin();
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::None) << "endless";
    // Three '1' in a row, then the board fills up with the last new ball's growth.
    b.placeBall(Board::createBallWithType(u'1'), 2, 0);
    // Growing the third '1' completes the line. Its removal leaves just the '3' at (3,0).
    b.grow();
    settle();
    EXPECT_EQ(b.score(), 30u);
    // Three different types, so their growth makes no line. With the '3' they fill four cells and
    // leave (4,0) free.
    b.placeBall(Board::createBallWithType(u'2'), 0, 0);
    b.placeBall(Board::createBallWithType(u'4'), 1, 0);
    b.placeBall(Board::createBallWithType(u'5'), 2, 0);
    b.grow();
    settle();
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::Lost)
        << "four of five cells filled: one free cell counts as full";
    EXPECT_EQ(scene->calls, std::vector<std::string>{"lose_endless"});
    EXPECT_EQ(text("final_endless_score"), "30");
}

TEST_F(BoardLevelEndHud, APuzzleLevelIsLostWhenGrowthLeavesOneFreeCellAndEndsOnlyOnce) {
    LevelSpec spec;
    spec.map = gridRows({"11112"});
    // With the two balls placed below, four different types fill four of the five cells, while the
    // plate at (4,0) is still there to rule out a win.
    spec.balls = gridRows({"12"});
    spec.options = {{"balls", "<integer>2</integer>"}, {"colors", "<integer>7</integer>"}};
    Board& b = load(spec);
    b.placeBall(Board::createBallWithType(u'3'), 2, 0);
    b.placeBall(Board::createBallWithType(u'4'), 3, 0);
    b.grow();
    settle();
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::Lost);
    EXPECT_EQ(scene->calls, std::vector<std::string>{"lose"});
    EXPECT_EQ(text("final_score"), "0");
    EXPECT_FALSE(b.enabled());
    // More growth after the end does not end the level again.
    b.removeBallAt(b.cellAtX(0, 0));
    // Refills the cell just emptied, so growth again leaves a single free cell and the losing
    // condition is met a second time.
    b.placeBall(Board::createBallWithType(u'5'), 0, 0);
    b.grow();
    settle();
    EXPECT_EQ(scene->calls, std::vector<std::string>{"lose"});
}

TEST_F(BoardLevelEndHud, TheCheatWinsButSendsNoStatistics) {
    SEND_PLAYING_STAT = true;
    std::vector<Board::PlayingStat> sent;
    // The callback writes into a local vector by reference, so it has to be taken off before the
    // test returns; otherwise a later report would write to a vector that no longer exists.
    Board::setPlayingStatHook([&](const Board::PlayingStat& stat) { sent.push_back(stat); });
    LevelSpec spec;
    spec.map = gridRows({"11211", "11111"});
    spec.balls = gridRows({"11", "00100"});
    Board& b = load(spec);
    // Clearing the plates this way marks the board as cheated. The win itself still counts, but
    // its report is held back.
    b.removeAllPlates();
    EXPECT_TRUE(b.cheat());
    b.checkWin();
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::Won);
    EXPECT_TRUE(sent.empty());

    // Without the cheat a win is reported, and so is a loss.
    load(spec);
    ASSERT_TRUE(move(2, 1, 2, 0));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].win);
    EXPECT_EQ(sent[0].score, 40u);
    EXPECT_EQ(sent[0].filename, board->filename());
    Board::setPlayingStatHook(nullptr);
    // The switch is global and would stay on for the tests that run afterwards.
    SEND_PLAYING_STAT = false;
}

TEST_F(BoardLevelEndHud, TheHeadsUpDisplayFollowsTheClock) {
    LevelSpec spec;
    spec.map = gridRows({"12"});
    spec.options = {{"gold_time", "<string>2</string>"}};
    Board& b = load(spec);
    EXPECT_EQ(text("gold_time_value"), "00:02");
    // Sixty frames are one second, half of the gold time, so the bar should stand near 0.5.
    frames(60);
    EXPECT_EQ(text("time"), "00:01");
    EXPECT_EQ(text("score"), "0");
    EXPECT_NEAR(progress->value, 0.5f, 0.02f);
    // Now about 2.2 seconds have passed, more than the gold time. Both the text and the bar must
    // stop at zero and not go negative.
    frames(70);
    EXPECT_EQ(text("gold_time_value"), "00:00");
    EXPECT_EQ(progress->value, 0.0f);
    b.setPause(true);
    const float paused_at = b.playTime();
    frames(30);
    EXPECT_EQ(b.playTime(), paused_at);
}
