// Lines, points, the cascade, locks, plates and money at the end of a move.

#include "BoardFixture.h"

using BoardMoves = BoardTest;

namespace {
// Compares whole names, so counting "remove" does not pick up "remove_big" or "remove_ball1".
std::size_t count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}
} // namespace

TEST_F(BoardMoves, ACrossOfTwoLinesRemovesFiveWithMultiplierThreeAndTheBigEffectOnce) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    // An L of four '1' waiting for its corner at (2,2); the mover stands at (6,6). The '5' keeps a move
    // possible once the lines are gone.
    spec.balls = gridRows({"001", "001", "11", "00000005", "", "", "0000001"});
    Board& b = load(spec);
    // The corner completes column 2 and row 2 at once. The two lines of three share that ball,
    // which is counted once: 3 + 3 - 1 = 5.
    ASSERT_TRUE(move(6, 6, 2, 2));
    EXPECT_EQ(b.score(), 5u * 30u) << "five balls at 10 × (cascade 0 + 1) × 3";
    EXPECT_EQ(b.cascade(), 0u) << "a removal of five or more leaves the cascade alone";
    EXPECT_EQ(b.moves(), 1u);
    for (int y : {0, 1, 2}) {
        EXPECT_EQ(ballRows()[static_cast<std::size_t>(y)].substr(0, 3), "000");
    }
    std::vector<std::string> effects = takeEffects();
    EXPECT_EQ(count(effects, "remove_big"), 1u);
    EXPECT_EQ(count(effects, "remove"), 0u);
    EXPECT_EQ(count(effects, "remove_ball1"), 5u);
    EXPECT_EQ(count(effects, "ball_score"), 5u);
    EXPECT_EQ(count(scene->calls, "addAchivement:5balls"), 1u) << "offered to the screen, which keeps it";

    // The same again: the board offers it again (the screen keeps it once a player).
    for (auto [x, y] :
         {std::pair{2, 0}, std::pair{2, 1}, std::pair{0, 2}, std::pair{1, 2}, std::pair{6, 6}}) {
        putBall('1', x, y);
    }
    settle();
    // Throws away whatever was played while the balls were put back, so the counts below belong to
    // the next move alone.
    takeEffects();
    ASSERT_TRUE(move(6, 6, 2, 2));
    effects = takeEffects();
    EXPECT_EQ(count(effects, "remove_big"), 1u);
    // The effects list is emptied when taken, but the scene's calls pile up, so the second offer
    // brings this count to 2 while "remove_big" is 1 again.
    EXPECT_EQ(count(scene->calls, "addAchivement:5balls"), 2u);
}

TEST_F(BoardMoves, FourInARowPayTwentyEachAndRaiseTheCascade) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111"});
    spec.balls = gridRows({"4404", "0040"}); // the mover under the gap
    Board& b = load(spec);
    ASSERT_TRUE(move(2, 1, 2, 0));
    // Line length sets the factor: 1 for three balls, 2 for four, 3 for five. Here that is 4 × 10
    // × 1 × 2 = 80.
    EXPECT_EQ(b.score(), 4u * 20u);
    // Unlike a removal of five, a removal of four does raise the cascade.
    EXPECT_EQ(b.cascade(), 1u);
    EXPECT_EQ(count(takeEffects(), "remove"), 1u);
}

TEST_F(BoardMoves, ConsecutiveRemovalsPayMoreAndPlayTheCascadeEffects) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111", "11111111", "11111111", "11111111", "11111111"});
    // Three pairs, a mover under each of the first two gaps, and a '5' in the far corner.
    spec.balls = gridRows({"220", "0020", "330", "0030", "550", "00000005"});
    Board& b = load(spec);

    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(b.score(), 30u);
    std::vector<std::string> effects = takeEffects();
    EXPECT_EQ(count(effects, "remove"), 1u);
    EXPECT_EQ(b.cascade(), 1u);

    ASSERT_TRUE(move(2, 3, 2, 2));
    // The cascade stood at 1 before this move, so each ball pays 10 × (1 + 1) = 20 and the total
    // is 30 + 60 = 90.
    EXPECT_EQ(b.score(), 30u + 3u * 20u);
    effects = takeEffects();
    // The effect carries the cascade value from before the move, which is why it is 1 here
    // although the cascade is 2 afterwards.
    EXPECT_EQ(count(effects, "remove_cascade1"), 1u);
    EXPECT_EQ(count(effects, "remove"), 0u);
    EXPECT_EQ(b.cascade(), 2u);

    // A move that removes nothing ends the cascade.
    ASSERT_TRUE(move(7, 5, 7, 4));
    EXPECT_EQ(b.cascade(), 0u);
    // The '5' that just moved without a line now fills the gap beside the pair in row 4. Without
    // the reset, these balls would pay 30 each instead of 10.
    ASSERT_TRUE(move(7, 4, 2, 4));
    EXPECT_EQ(b.score(), 90u + 30u) << "the cascade starts again at factor 1";
}

TEST_F(BoardMoves, TheCascadeClimbsToFiveAndStaysThere) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111", "111", "111"});
    // Six pairs, each with a mover next to its gap.
    spec.balls = gridRows({"22033044055066000", "00200300400500600", "770", "007"});
    Board& b = load(spec);
    // Each row is from x, from y, to x, to y. The order of the first five does not matter to the
    // layout, since each mover sits right below its own gap.
    const int movers[6][4] = {{2, 1, 2, 0},   {5, 1, 5, 0},   {8, 1, 8, 0},
                              {11, 1, 11, 0}, {14, 1, 14, 0}, {2, 3, 2, 2}};
    std::uint32_t expected_score = 0;
    for (int i = 0; i < 6; ++i) {
        // Taken before the move, because the points and the effect name use the old value while
        // the move itself raises it.
        const std::uint32_t cascade_before = b.cascade();
        ASSERT_TRUE(move(movers[i][0], movers[i][1], movers[i][2], movers[i][3])) << i;
        expected_score += 3 * 10 * (cascade_before + 1);
        EXPECT_EQ(b.score(), expected_score) << i;
        // The fifth removal brings the cascade to 5. The sixth pays 3 × 10 × 6 = 180 and leaves it
        // at 5.
        EXPECT_EQ(b.cascade(), std::min<std::uint32_t>(static_cast<std::uint32_t>(i) + 1, 5)) << i;
        EXPECT_EQ(count(takeEffects(), i == 0 ? "remove" : KSFormat("remove_cascade%i", cascade_before)), 1u)
            << i;
    }
    EXPECT_EQ(expected_score, 30u + 60u + 90u + 120u + 150u + 180u);
}

TEST_F(BoardMoves, ALineThroughALockedBallOpensTheLockWithoutPointsForIt) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"22", "0020"});
    spec.locks = gridRows({"01"});
    Board& b = load(spec);
    ASSERT_TRUE(move(2, 1, 2, 0));
    // Only the two unlocked balls pay, 2 × 10. The locked one completes the line but stays on its
    // cell, so hitting it costs the lock and not the ball.
    EXPECT_EQ(b.score(), 20u);
    EXPECT_EQ(ballRows()[0].substr(0, 3), "020");
    EXPECT_FALSE(b.cellAtX(1, 0)->locked());
    EXPECT_EQ(b.cellAtX(1, 0)->getChildByName("lock"), nullptr);
    EXPECT_EQ(count(takeEffects(), "unlock"), 1u);
    EXPECT_EQ(b.cascade(), 1u);
}

TEST_F(BoardMoves, TwoPlatesPayTenMoneyThenOne) {
    // Must be set before the board is loaded, which takes it as the starting balance.
    money = 5;
    LevelSpec spec;
    // A '3' in the map is a cell with two plates and a '2' a cell with one. The far plate at
    // (16,8) is never touched, so the level cannot be won during the test.
    spec.map = gridRows({"113", "111", "", "", "", "", "", "", "00000000000000002"});
    spec.balls = gridRows({"11", "501"}); // the '5' keeps a move possible once the line is gone
    Board& b = load(spec);
    EXPECT_EQ(b.currentMoney(), 5u);

    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(b.cellAtX(2, 0)->plates(), 1);
    EXPECT_EQ(b.cellAtX(2, 0)->stateName(), "plate1");
    // The ball on the plated cell earns 10 more for the plate, giving 40 in all.
    EXPECT_EQ(b.score(), 10u + 10u + (10u + 10u));
    EXPECT_EQ(b.levelMoney(), 10u);
    EXPECT_EQ(b.currentMoney(), 15u);
    std::vector<std::string> effects = takeEffects();
    // The effect is named after the number of plates before the removal, while the cell's state
    // shows what is left.
    EXPECT_EQ(count(effects, "remove_plate2"), 1u);
    EXPECT_EQ(count(effects, "remove_plate1"), 0u);

    putBall('1', 0, 0);
    putBall('1', 1, 0);
    putBall('1', 2, 1);
    settle();
    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(b.cellAtX(2, 0)->plates(), 0);
    EXPECT_EQ(b.cellAtX(2, 0)->stateName(), "default");
    // The cascade raises the pay for balls but not the plate's 10, so this line adds 70 and the
    // total is 110.
    EXPECT_EQ(b.score(), 40u + 20u + 20u + (20u + 10u)) << "cascade 1: 20 a ball, 10 more for the plate";
    // The second plate adds 1 to the 10 already earned, and the balance becomes 5 + 11 = 16.
    EXPECT_EQ(b.levelMoney(), 11u);
    EXPECT_EQ(b.currentMoney(), 16u);
    EXPECT_EQ(count(takeEffects(), "remove_plate1"), 1u);
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::None) << "a plate is left at (16,8)";
}

TEST_F(BoardMoves, HameleonsJoinPlainLinesBadBallsNever) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111", "11111", "11111", "11111"});
    spec.balls = gridRows({"038", "", "385", "aa", "00003"});
    Board& b = load(spec);
    EXPECT_EQ(ballRows()[2].substr(0, 3), "385") << "a hameleon between a '3' and a '5' forms no line";
    // The mover makes row 0 read 3, 3, 8. The hameleon counts as a third '3' and pays the same 10
    // points.
    ASSERT_TRUE(move(4, 4, 0, 0));
    EXPECT_EQ(ballRows()[0].substr(0, 3), "000") << "the '3' line took the hameleon at its end";
    EXPECT_EQ(b.score(), 30u);

    // Tested from a plain ball, hameleons extend its line; tested from a hameleon, only hameleons do.
    putBall('4', 0, 1);
    putBall('8', 1, 1);
    putBall('8', 2, 1);
    EXPECT_EQ(b.testLine(b.cellAtX(0, 1), 1, 0).size(), 3u);
    // Starting from the hameleon, the '4' beside it does not match, which leaves two balls and so
    // no line.
    EXPECT_TRUE(b.testLine(b.cellAtX(1, 1), 1, 0).empty());
    putBall('a', 2, 3);
    // Three bad balls now lie side by side, and still form nothing.
    EXPECT_TRUE(b.testLine(b.cellAtX(0, 3), 1, 0).empty());
    EXPECT_TRUE(b.testLine(b.cellAtX(0, 0), 1, 0).empty()) << "no ball, no line";
}

TEST_F(BoardMoves, TestLineSkipsTheTestedBallsOwnCellAndNewBalls) {
    LevelSpec spec;
    spec.map = gridRows({"11111"});
    spec.balls = gridRows({"66006"});
    Board& b = load(spec);
    // The ball stays on (4,0) throughout. Passing it as the last argument asks what line it would
    // make on another cell, without moving it.
    Ball* six = b.cellAtX(4, 0)->ball();
    // The ball at (4,0) tried at (2,0): the line is (2,0), (1,0), (0,0).
    const std::vector<Cell*> line = b.testLine(b.cellAtX(2, 0), 1, 0, six);
    // The search runs both ways along the direction, since this line lies entirely to the left of
    // the tested cell, and that cell comes first in the result.
    ASSERT_EQ(line.size(), 3u);
    // Counting its old place at (4,0) would let a ball form a line with itself.
    EXPECT_EQ(line[0], b.cellAtX(2, 0));
    // Tried next to itself, its own cell does not count.
    EXPECT_TRUE(b.testLine(b.cellAtX(3, 0), 1, 0, six).empty());
    // A new ball waiting on a cell never counts.
    board->placeBall(Board::createBallWithType(u'6'), 3, 0);
    // The new ball at (3,0) touches the tested cell; if it counted, the line would have four
    // cells.
    EXPECT_TRUE(b.testLine(b.cellAtX(2, 0), 1, 0, six).size() == 3u);
    EXPECT_TRUE(b.testLine(b.cellAtX(4, 0), -1, 0).empty());
}

TEST_F(BoardMoves, AGrowthCheckThatFindsNothingLeavesTheCascade) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111", "11111111111111111", "11111111111111111"});
    spec.balls = gridRows({"22000000000000001", "00200000000000000"});
    // One ball a turn keeps the result countable: the first move brings one preview, and the
    // second makes it grow and brings the next.
    spec.options = {{"balls", "<integer>1</integer>"},
                    {"rballs", "<integer>1</integer>"},
                    {"rate_limit", "<integer>100</integer>"},
                    {"colors", "<integer>7</integer>"}};
    Board& b = load(spec);
    ASSERT_TRUE(move(16, 0, 16, 3)); // removes nothing: one preview appears
    EXPECT_EQ(b.turn(), 1u);
    ASSERT_TRUE(move(2, 1, 2, 0)); // removes the '2' line: the preview grows, another appears
    EXPECT_EQ(b.turn(), 2u);
    // Previews are not part of the rows, so only grown balls are counted. The three '2' balls are
    // gone by now, and the second preview is still waiting.
    int grown = 0;
    for (const std::string& row : ballRows()) {
        grown += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '0'; }));
    }
    EXPECT_EQ(grown, 2) << "the mover and the first preview, grown";
    // The line raised the cascade to 1. The check after the preview grows finds no line, and must
    // not reset it the way a player's move without a removal does.
    EXPECT_EQ(b.cascade(), 1u);
}
