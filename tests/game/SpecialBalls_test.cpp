// Bombs, rockets, colour removers and the way they set each other off.

#include "BoardFixture.h"

using BoardSpecials = BoardTest;

namespace {
// Compares whole names, so a count of "explode" does not take in "explode_big"; the bomb tests
// rely on that.
std::size_t count(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}
} // namespace

TEST_F(BoardSpecials, ABombInACornerTakesItsThreeNeighboursAndDoesNotCountAsAMove) {
    LevelSpec spec;
    spec.map = gridRows({"1111", "1111", "1111"});
    spec.balls = gridRows({"0120", "9400"});
    spec.options = {{"balls", "<integer>3</integer>"}};
    Board& b = load(spec);
    // The bomb lands at (0,0), where its block is cut off by two edges. It takes the '1' at (1,0)
    // and the '4' at (1,1); the third neighbour is the cell it has just left. The '2' at (2,0)
    // lies outside the block.
    ASSERT_TRUE(move(0, 1, 0, 0));
    EXPECT_EQ(ballRows()[0].substr(0, 4), "0020");
    EXPECT_EQ(ballRows()[1].substr(0, 4), "0000");
    EXPECT_EQ(b.score(), 30u) << "the bomb and the two balls of its block, 10 each";
    EXPECT_EQ(b.moves(), 0u);
    EXPECT_EQ(b.turn(), 0u) << "no new balls";
    const std::vector<std::string> effects = takeEffects();
    EXPECT_EQ(count(effects, "explode"), 1u);
    EXPECT_EQ(count(effects, "explode_big"), 0u);
    EXPECT_EQ(count(effects, "move_end"), 0u);
}

TEST_F(BoardSpecials, ABombChainPlaysOneBigExplosion) {
    LevelSpec spec;
    spec.map = gridRows({"111111", "111111", "111111", "111111", "111111"});
    // The mover lands at (1,1); the second bomb at (2,2) takes (3,3) with it.
    spec.balls = gridRows({"120000", "300000", "049000", "000500", "000009"});
    Board& b = load(spec);
    // The block round (1,1) takes the balls 1 to 4 and the second bomb at (2,2). That bomb's own
    // block reaches (3,3), which the first could not, so the '5' shows that the chain went on. The
    // chain plays one "explode_big" and no "explode".
    ASSERT_TRUE(move(5, 4, 1, 1));
    EXPECT_EQ(ballRows()[0].substr(0, 6), "000000");
    EXPECT_EQ(ballRows()[1].substr(0, 6), "000000");
    EXPECT_EQ(ballRows()[2].substr(0, 6), "000000");
    EXPECT_EQ(ballRows()[3].substr(0, 6), "000000");
    (void)b;
    const std::vector<std::string> effects = takeEffects();
    EXPECT_EQ(count(effects, "explode_big"), 1u);
    EXPECT_EQ(count(effects, "explode"), 0u);
}

TEST_F(BoardSpecials, ALockedBallNextToABombIsOnlyUnlocked) {
    LevelSpec spec;
    spec.map = gridRows({"111", "111"});
    spec.balls = gridRows({"120", "009"});
    spec.locks = gridRows({"01"});
    Board& b = load(spec);
    // The block round (1,1) holds the free '1' and the locked '2'. The blast is spent on the lock:
    // the '2' stays on the board and can be moved or taken from then on.
    ASSERT_TRUE(move(2, 1, 1, 1));
    EXPECT_EQ(ballAt(1, 0), '2');
    EXPECT_FALSE(b.cellAtX(1, 0)->locked());
    EXPECT_EQ(ballAt(0, 0), '0');
    EXPECT_EQ(b.score(), 20u) << "the bomb and the '1'; the locked ball earns nothing";
}

TEST_F(BoardSpecials, ARemoverTakesItselfFirstThenItsTwoColours) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111"});
    spec.balls = gridRows({"27172010", "0000000d"});
    Board& b = load(spec);
    LogCapture log;
    // This remover takes the colours 2 and 7. Of "2717201" only the two '1' balls stay, so four
    // balls go, and with the remover itself that makes five at 10 points each.
    ASSERT_TRUE(move(7, 1, 7, 0));
    EXPECT_EQ(ballRows()[0].substr(0, 8), "00100010");
    EXPECT_EQ(ballRows()[1].substr(0, 8), "00000000");
    EXPECT_EQ(b.score(), 50u) << "itself and four balls";
    // The remover's own removal is logged before the colour sweep starts.
    std::size_t remover = log.lines.size();
    std::size_t sweep = log.lines.size();
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        if (remover == log.lines.size() &&
            log.lines[i].find("removeBall ball=<Ball d>") != std::string::npos) {
            remover = i;
        }
        if (sweep == log.lines.size() && log.lines[i] == "REMC\n") {
            sweep = i;
        }
    }
    EXPECT_LT(remover, sweep);
    EXPECT_LT(sweep, log.lines.size());
    const std::vector<std::string> effects = takeEffects();
    EXPECT_EQ(count(effects, "remove_balld"), 1u);
    EXPECT_EQ(count(effects, "remove_ball2"), 2u);
    EXPECT_EQ(count(effects, "remove_ball7"), 2u);
}

TEST_F(BoardSpecials, ARocketBallClearsItsRowAndSetsOffABombInTheWay) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111", "11111111111111111", "11111111111111111"});
    spec.balls = gridRows({"00000000000000000", "12300000000094560", "00000000000030000", "0000h"});
    Board& b = load(spec);
    // The rocket ball lands in row 1 and clears it to both sides. The '3' in row 2 is out of the
    // rockets' way, so only the bomb they set off can have taken it.
    ASSERT_TRUE(move(4, 3, 4, 1));
    EXPECT_EQ(ballRows()[1], std::string(17, '0')) << "the whole row, and the bomb its block";
    EXPECT_EQ(ballAt(12, 2), '0') << "(12,2) lies in the bomb's block";
    EXPECT_TRUE(b.rockets().empty());
    EXPECT_EQ(b.moves(), 0u);
    EXPECT_EQ(b.score(), 9u * 10u)
        << "the rocket ball, the seven balls of its row (bomb included) and the one below the bomb";
    EXPECT_EQ(count(takeEffects(), "explode"), 1u);
}

TEST_F(BoardSpecials, RocketsStepEveryFiftiethOfASecondAndAtMostOneCellPerFrame) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111"});
    Board& b = load(spec); // nothing to settle: the rocket timer starts at 0
    // The colours repeat as 1, 2, 3 along the row, so no neighbours match and no line can clear
    // cells in place of the rockets. Column 4 stays free for the rocket ball.
    for (int x = 0; x < 8; ++x) {
        if (x != 4) {
            putBall(static_cast<char>('1' + x % 3), x, 0);
        }
    }
    // Fired directly instead of through a move, so the test can advance the frames itself and look
    // at the rockets between steps.
    putBall('h', 4, 0)->fire();
    ASSERT_EQ(b.rockets().size(), 2u);
    frames(2); // 0.033 s
    EXPECT_EQ(b.rockets()[0].x, 4);
    frames(2); // 0.067 s: the first step
    EXPECT_EQ(b.rockets()[0].x, 3);
    EXPECT_EQ(b.rockets()[1].x, 5);
    // A cell is cleared when the rocket reaches it: (3,0) is empty after the first step, while the
    // '3' at (2,0) still stands one cell ahead.
    EXPECT_EQ(ballAt(3, 0), '0');
    EXPECT_EQ(ballAt(2, 0), '3');
    settle();
    EXPECT_EQ(ballRows()[0].substr(0, 8), "00000000");

    // Time gathered while no rocket flies is spent one step per frame.
    frames(30);
    putBall('h', 4, 1)->fire();
    // The 30 frames before the launch left more time than four steps need. Spent at once, it would
    // carry the rocket across the board in a single frame; instead x goes 3, 2, 1, 0 over four
    // frames.
    for (int step = 1; step <= 4; ++step) {
        frames(1);
        ASSERT_EQ(b.rockets().size(), 2u);
        EXPECT_EQ(b.rockets()[0].x, 4 - step);
    }
}

TEST_F(BoardSpecials, RocketDirectionsFollowTheType) {
    struct Case {
        char type;
        int vx1, vy1, vx2, vy2;
    };
    // Each type sends out two rockets in opposite directions, and the order within the pair is
    // checked too. Rows count downwards, so a vy of -1 flies up: 'i' sends its first rocket up and
    // its second down.
    const Case cases[] = {{'h', -1, 0, 1, 0}, {'i', 0, -1, 0, 1}, {'j', -1, -1, 1, 1}, {'k', 1, -1, -1, 1}};
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.map = gridRows({"111", "111", "111"});
        Board& b = load(spec);
        Ball* ball = putBall(c.type, 1, 1);
        ASSERT_NE(ball, nullptr);
        ball->fire();
        // No frame has run since the launch, so both rockets must still be on the ball's own cell,
        // which fire() has already emptied.
        ASSERT_EQ(b.rockets().size(), 2u) << c.type;
        EXPECT_EQ(ballAt(1, 1), '0');
        const BoardRules::Rocket& r1 = b.rockets()[0];
        const BoardRules::Rocket& r2 = b.rockets()[1];
        EXPECT_EQ(std::make_tuple(r1.x, r1.y, r1.vx, r1.vy), std::make_tuple(1, 1, c.vx1, c.vy1)) << c.type;
        EXPECT_EQ(std::make_tuple(r2.x, r2.y, r2.vx, r2.vy), std::make_tuple(1, 1, c.vx2, c.vy2)) << c.type;
    }
}

TEST_F(BoardSpecials, BadBallsLeaveOnlyThroughBombsAndRockets) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"aa0a", "00a09"});
    Board& b = load(spec);
    // This move makes a row of four 'a' balls, which would clear if they were ordinary balls of
    // one colour.
    ASSERT_TRUE(move(2, 1, 2, 0));
    EXPECT_EQ(ballRows()[0].substr(0, 4), "aaaa") << "no line of bad balls";
    EXPECT_EQ(b.moves(), 1u) << "a bad ball's move is a move";
    // The bomb's block round (3,1) covers columns 2 to 4, so it takes the right half of the row
    // and leaves "aa".
    ASSERT_TRUE(move(4, 1, 3, 1));
    EXPECT_EQ(ballRows()[0].substr(0, 5), "aa000");
}

// A move that leaves no ball able to move would stall the level for ever: the balls waiting to grow
// grow as after a move without a line (a freeze gives way), and new ones come.
TEST_F(BoardSpecials, AMoveThatLeavesNoGrownBallLetsTheWaitingBallsGrow) {
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> balls;
        int x1, y1, x2, y2;
        std::uint32_t moves; // a special ball's move is no move
    };
    const Case cases[] = {
        {"a bomb takes the last grown ball", {"1", "", "9"}, 0, 2, 1, 1, 0},
        {"a freezer was the last grown ball", {"b"}, 0, 0, 1, 1, 0},
        {"a remover takes the last grown balls", {"1", "", "c"}, 0, 2, 1, 1, 0},
        {"rockets take the last grown balls", {"012", "h"}, 0, 1, 0, 0, 0},
        {"a line takes the last grown balls, no growth after a line", {"11", "001"}, 2, 1, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSpec spec;
        spec.map = gridRows({"111111", "111111", "111111"});
        spec.balls = gridRows(c.balls);
        spec.options = {{"balls", "<integer>2</integer>"}};
        Board& b = load(spec);
        // Placed after loading, these two wait as next balls instead of standing there grown. They
        // lie in columns 4 and 5, outside the reach of the bomb, whose block ends at column 2, and
        // outside the row the rockets clear.
        b.placeBall(Board::createBallWithType(u'3'), 4, 2);
        b.placeBall(Board::createBallWithType(u'4'), 5, 2);
        ASSERT_EQ(nextAt(4, 2), '3');
        ASSERT_TRUE(move(c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(ballAt(4, 2), '3');
        EXPECT_EQ(ballAt(5, 2), '4');
        // The freezer has just been used, yet no freeze may be left: it would hold back the very
        // growth that gives the board a ball to move.
        EXPECT_EQ(b.freezeCount(), 0);
        // One pass is enough here because balls were already waiting: they grow at once and can
        // move.
        EXPECT_EQ(b.turn(), 1u) << "one generation of new balls";
        EXPECT_EQ(b.moves(), c.moves);
        EXPECT_TRUE(b.idle());
        EXPECT_TRUE(b.movePossible());
        EXPECT_EQ(b.levelEnd(), Board::LevelEnd::None);
    }
}

// A locked ball does not count as one that can move, even beside a free cell: left as the only grown ball,
// it lets the turn pass.
TEST_F(BoardSpecials, ALockedBallLeftAloneBesideFreeCellsLetsTheWaitingBallsGrow) {
    LevelSpec spec;
    spec.map = gridRows({"111111", "111111", "111111"});
    spec.balls = gridRows({"11", "001", "5"}); // the line takes every grown ball but the locked '5'
    spec.locks = gridRows({"", "", "1"});
    spec.options = {{"balls", "<integer>2</integer>"}};
    Board& b = load(spec);
    b.placeBall(Board::createBallWithType(u'3'), 4, 2);
    b.placeBall(Board::createBallWithType(u'4'), 5, 2);
    // The third '1' completes the line in row 0 and leaves the '5' alone. The cell (1,2) beside it
    // is free, so the lock is the only thing that keeps it from moving.
    ASSERT_TRUE(move(2, 1, 2, 0));
    ASSERT_EQ(ballRows()[0].substr(0, 3), "000") << "the line went, and no balls come after a line";
    EXPECT_EQ(ballAt(0, 2), '5');
    EXPECT_TRUE(b.cellAtX(0, 2)->locked());
    EXPECT_EQ(ballAt(4, 2), '3') << "the locked ball cannot move: the waiting balls grew";
    EXPECT_EQ(ballAt(5, 2), '4');
    EXPECT_EQ(b.turn(), 1u) << "and new ones came";
    EXPECT_EQ(b.moves(), 1u);
    EXPECT_TRUE(b.movePossible());
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::None);
}

// With nothing waiting and new balls to come, the turn passes twice: new balls come, then they grow (and
// more come). Both passes belong to the move: the board is idle only after the second.
TEST_F(BoardSpecials, ASpecialBallTakingTheLastGrownBallWithNothingWaitingLetsNewBallsComeAndGrow) {
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> balls;
        int x1, y1, x2, y2;
        std::uint32_t moves;
    };
    const Case cases[] = {
        {"a bomb takes the last grown ball", {"1", "", "9"}, 0, 2, 1, 1, 0},
        {"a freezer was the last grown ball", {"b"}, 0, 0, 1, 1, 0},
        {"rockets take the last grown balls", {"012", "h"}, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelSpec spec;
        spec.map = gridRows({"111111", "111111", "111111"});
        spec.balls = gridRows(c.balls);
        spec.options = {{"balls", "<integer>2</integer>"}};
        Board& b = load(spec);
        ASSERT_TRUE(move(c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(b.levelEnd(), Board::LevelEnd::None) << "new balls come: the level goes on";
        // The first pass has nothing to grow and only brings two balls; the second lets them grow
        // and brings two more. That is one pass more than when balls are already waiting.
        EXPECT_EQ(b.turn(), 2u) << "new balls, then their growth and new balls again";
        int grown = 0;
        int waiting = 0;
        // New balls may come up anywhere, so the 6 by 3 cells of the map are counted instead of
        // checking fixed places.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) {
                grown += ballAt(x, y) != '0' ? 1 : 0;
                waiting += nextAt(x, y) != '0' ? 1 : 0;
            }
        }
        EXPECT_EQ(grown, 2);
        EXPECT_EQ(waiting, 2);
        EXPECT_EQ(b.moves(), c.moves);
        EXPECT_TRUE(b.idle());
        EXPECT_TRUE(b.movePossible());
    }
}

TEST_F(BoardSpecials, AMoveThatLeavesNothingToMoveOrGrowLosesTheLevel) {
    LevelSpec spec;
    spec.map = gridRows({"111112", "111111", "111111"}); // a plate left: a puzzle level
    spec.balls = gridRows({"1", "", "9"});
    // With no new balls to come, letting the turn pass can't help. The bomb takes the '1' and
    // itself, which leaves an empty board with its plate still there.
    spec.options = {{"balls", "<integer>0</integer>"}};
    Board& b = load(spec);
    ASSERT_TRUE(move(0, 2, 1, 1));
    EXPECT_EQ(b.levelEnd(), Board::LevelEnd::Lost);
    // The scene must hear of the loss exactly once, even though several checks may run while the
    // board settles.
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "lose"), 1);
}
