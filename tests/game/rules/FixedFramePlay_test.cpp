// The rules on a clock of fixed frames: when a ball lands, when new balls have grown, when rockets
// fly, and the play time those frames add up to.

#include "rules/FixedFramePlay.h"

#include "RulesFixture.h"

using FramePlay = RulesTest;

namespace {
// Time added frame by frame in 32-bit floats, as the board's clock adds it.
float addedUp(std::uint64_t frames) {
    float t = 0.0f;
    for (std::uint64_t i = 0; i < frames; ++i) {
        t += 1.0f / 60.0f;
    }
    return t;
}
} // namespace

TEST_F(FramePlay, ABallTravelsTwoFramesACellAndNewBallsGrowInTheirFrames) {
    LevelSpec spec;
    spec.map = gridRows({"1111111111"});
    spec.balls = gridRows({"1"});
    spec.options = {{"balls", "<integer>2</integer>"}, {"colors", "<integer>1</integer>"}};
    BoardRules& r = load(spec);
    EXPECT_EQ(play.frames(), std::uint64_t{kGrowFrames}) << "the preplaced ball grew at the start";
    EXPECT_EQ(play.travelFrames(), 2u) << "0.03 s a cell is two frames of 1/60 s";

    const std::uint64_t before = play.frames();
    ASSERT_TRUE(move(0, 0, 5, 0));
    EXPECT_EQ(play.frames() - before, 10u) << "five cells; the new balls wait for the next move";
    EXPECT_EQ(take("placed").size(), 2u);

    const std::uint64_t second = play.frames();
    ASSERT_TRUE(move(5, 0, 6, 0)) << "a waiting ball does not keep a ball off its cell";
    EXPECT_EQ(play.frames() - second, 2u + kGrowFrames) << "one cell, then the two waiting balls grow";
    EXPECT_EQ(r.playTime(), addedUp(play.frames()));
    EXPECT_TRUE(r.idle());
}

TEST_F(FramePlay, RocketsClearTheirWayAndTheLevelIsWonWhenTheLastHasLeft) {
    LevelSpec spec;
    spec.map = gridRows({"11111112", "11111111"});
    spec.balls = gridRows({"00000001", "h"});
    BoardRules& r = load(spec);
    const std::uint64_t before = play.frames();
    ASSERT_TRUE(move(0, 1, 0, 0));
    // The rocket to the right takes the ball on the last plate on its way and leaves the board at
    // x = 17, one cell a frame at most (the counter holds the time since the start, so the first steps
    // come a frame apart, later ones three frames apart).
    EXPECT_EQ(ballAt(7, 0), '0');
    EXPECT_EQ(r.levelEnd(), BoardRules::LevelEnd::Won) << "won once the last rocket has left";
    EXPECT_TRUE(r.rockets().empty());
    EXPECT_GE(play.frames() - before, 1u + 17u) << "the landing's frame, then a frame a cell at least";
    EXPECT_EQ(take("won").size(), 1u);
}
