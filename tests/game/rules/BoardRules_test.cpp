// The rules as a model of their own: a level built from its map, what the pointer can pick up, the
// resolution of a move as the rules report it, special balls, the stall rule and the level's end. The
// rules' details (every line, path and draw) are also played through the board on screen in the other
// game tests; these check what the model itself promises.

#include "rules/BoardRules.h"

#include "RulesFixture.h"
#include "core/KSRandom.h"

using Rules = RulesTest;

TEST_F(Rules, ALevelIsBuiltColumnByColumnWithTheLockAfterThePreplacedBall) {
    LevelSpec spec;
    spec.map = gridRows({"1213", "11"});
    spec.balls = gridRows({"09", "2"});
    spec.locks = gridRows({"01", "1"});
    const std::optional<PlistValue> level = PropertyList::parse(levelText(spec));
    ASSERT_TRUE(level);
    rules.setLevel(level->asDictionary());
    rules.reset(7);
    const std::vector<std::string> expected = {
        "cell 0,0 plates 0", "cell 0,1 plates 0", "placed 0,1 '2'", "locked 0,1", "cell 1,0 plates 1",
        "placed 1,0 '9'", "tutorial ball_9", "locked 1,0", "cell 1,1 plates 0", "cell 2,0 plates 0",
        "cell 3,0 plates 2",
        // The preplaced balls start growing, and are told again after the (here absent) initial balls.
        "grows 0,1", "grows 1,0", "grows 0,1", "grows 1,0"};
    EXPECT_EQ(take(), expected);
    EXPECT_FALSE(rules.endless()) << "a plate makes a puzzle level";
    EXPECT_EQ(rules.currentMoney(), 7u);
    EXPECT_EQ(rules.cellAt(4, 0), nullptr);
    EXPECT_EQ(rules.platesLeft(), 3);
    EXPECT_FALSE(rules.idle()) << "two balls grow";
}

TEST_F(Rules, ABallUnderALockCannotBePickedUpButOneThatCameLaterCan) {
    LevelSpec spec;
    spec.map = gridRows({"1111", "1111"});
    spec.balls = gridRows({"3"});
    spec.locks = gridRows({"11"}); // over the preplaced '3', and over an empty cell
    BoardRules& r = load(spec);
    ASSERT_EQ(ballAt(0, 0), '3');
    EXPECT_FALSE(r.canSelect(0, 0)) << "the lock lies over the ball";
    EXPECT_FALSE(move(0, 0, 3, 1));
    EXPECT_EQ(ballAt(0, 0), '3') << "a refused move changes nothing";

    // A ball that grows in the locked cell later lies over the lock.
    ASSERT_TRUE(r.placeBall(u'4', 1, 0));
    r.growCell(r.index(1, 0));
    play.settle();
    ASSERT_EQ(ballAt(1, 0), '4');
    EXPECT_TRUE(r.canSelect(1, 0));
    EXPECT_TRUE(move(1, 0, 3, 1));
    EXPECT_TRUE(r.cellAt(1, 0)->locked) << "the lock stays where it was";
}

TEST_F(Rules, AMoveIsReportedAsItResolves) {
    LevelSpec spec;
    spec.map = gridRows({"2311", "1111"});
    spec.balls = gridRows({"11", "0015"}); // the '5' keeps a move possible afterwards
    BoardRules& r = load(spec, 100);
    ASSERT_TRUE(move(2, 1, 2, 0));
    const std::vector<std::string> expected = {
        "landed 2,0 '1'", "move ended",
        // Column by column; each ball pays 10 × (cascade 0 + 1), and 10 more for the plate it lifts.
        "removed 0,0 '1' +20 plate (0 left, $1)", "removed 1,0 '1' +20 plate (1 left, $10)",
        "removed 2,0 '1' +10", "lines 3 at 0", "few plates"};
    EXPECT_EQ(take(), expected) << "a removal brings no new balls at a fill rate limit of 0";
    EXPECT_EQ(r.score(), 50u);
    EXPECT_EQ(r.currentMoney(), 111u);
    EXPECT_EQ(r.levelMoney(), 11u);
    EXPECT_EQ(r.cascade(), 1u);
    EXPECT_EQ(r.moves(), 1u);
    EXPECT_EQ(r.levelEnd(), BoardRules::LevelEnd::None) << "a plate is left at (1, 0)";
}

TEST_F(Rules, ALineThroughALockedBallOpensTheLockAndLeavesTheBall) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"22", "0020"});
    spec.locks = gridRows({"01"});
    BoardRules& r = load(spec);
    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(take("removed").size(), 2u);
    EXPECT_EQ(row(0, 3), "020");
    EXPECT_FALSE(r.cellAt(1, 0)->locked);
    EXPECT_TRUE(r.canSelect(1, 0)) << "nothing lies over the ball any more";
    EXPECT_EQ(r.score(), 20u);
}

TEST_F(Rules, NewBallsDrawTheShuffleFirstThenTwoNumbersEach) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"1", "", ""});
    spec.options = {{"balls", "<integer>3</integer>"}, {"colors", "<integer>5</integer>"}};
    spec.has_probs = true;
    spec.probs = "<key>1</key><real>1.0</real><key>8</key><real>0.1</real>";
    BoardRules& r = load(spec);
    const std::uint32_t before = KSRandState();
    ASSERT_TRUE(move(0, 0, 4, 1));
    // The empty cells of the shuffle: nine (the ball stands at (4, 1)), nine draws; then 2 × 3.
    std::uint32_t expected = before;
    for (int i = 0; i < 9 + 6; ++i) {
        expected = expected * 1103515245u + 12345u;
    }
    EXPECT_EQ(KSRandState(), expected);
    EXPECT_EQ(take("placed").size(), 3u);
    EXPECT_EQ(r.turn(), 1u);
}

TEST_F(Rules, ABombThatSetsOffAnotherReportsOneChainExplosion) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111", "11111"});
    spec.balls = gridRows({"1201", "0900"});
    BoardRules& r = load(spec);
    ASSERT_TRUE(r.placeBall(u'9', 0, 2, true));
    ASSERT_TRUE(move(0, 2, 0, 1));
    const std::vector<std::string> explosions = take("explosion");
    EXPECT_EQ(explosions, std::vector<std::string>({"explosion quiet", "explosion chain"}))
        << "the inner bomb's effect is left out; the first bomb's is the big one";
    EXPECT_EQ(row(0, 5), "00010") << "the second bomb cleared (0, 0) … (2, 2), the '1' at (3, 0) stays";
    EXPECT_EQ(r.moves(), 0u) << "a bomb's move is no move";
}

TEST_F(Rules, AListenerThatPausesForATutorialKeepsTheThirdMovesTutorialAway) {
    LevelSpec spec;
    spec.map = gridRows({"111111", "111111", "111111"});
    // Two lines to complete (a line brings no new balls here), then a move without one.
    spec.balls = gridRows({"110003", "001002", "22"});
    spec.options = {{"balls", "<integer>1</integer>"}, {"colors", "<integer>1</integer>"}};
    spec.has_probs = true;
    spec.probs = "<key>a</key><real>1.0</real>"; // the new ball is a bad ball, with a tutorial
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "a tutorial pauses" : "a tutorial does not pause");
        BoardRules& r = load(spec);
        log.pause_for_tutorials = pause;
        ASSERT_TRUE(move(2, 1, 2, 0));
        ASSERT_TRUE(move(5, 1, 2, 2));
        ASSERT_TRUE(move(5, 0, 4, 0));
        EXPECT_EQ(r.moves(), 3u);
        EXPECT_EQ(r.pause(), pause);
        const std::vector<std::string> expected =
            pause ? std::vector<std::string>{"tutorial ball_a"}
                  : std::vector<std::string>{"tutorial ball_a", "tutorial endless"};
        EXPECT_EQ(take("tutorial"), expected);
    }
}

TEST_F(Rules, TheLevelIsWonWhenTheLastPlateGoesWithTheBonusOfTheGoldTime) {
    LevelSpec spec;
    spec.map = gridRows({"2211", "1111"});
    spec.balls = gridRows({"11", "0013"});
    spec.options = {{"gold_time", "<real>120</real>"}};
    BoardRules& r = load(spec, 5);
    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(r.levelEnd(), BoardRules::LevelEnd::Won);
    EXPECT_TRUE(r.pause());
    const float left = 120.0f - r.playTime();
    const std::vector<std::string> end = take("won");
    ASSERT_EQ(end.size(), 1u);
    const auto bonus = static_cast<std::uint32_t>(left / 10.0f);
    EXPECT_EQ(end[0], "won, bonus $" + std::to_string(bonus));
    EXPECT_EQ(r.currentMoney(), 5u + 2u + bonus) << "start, two last plates, the bonus";
    EXPECT_FALSE(move(3, 1, 3, 0)) << "a won level takes no more moves";
}
