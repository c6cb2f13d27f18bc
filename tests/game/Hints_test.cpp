// The best-move search and the hint it shows.

#include "BoardFixture.h"
#include "game/Path.h"
#include "game/Turn.h"

using BoardHints = BoardTest;

namespace {
std::string describe(const Ref<Turn>& turn) {
    if (!turn) {
        return "none";
    }
    return KSFormat("%u,%u -> %u,%u = %u", turn->fromCell()->x(), turn->fromCell()->y(), turn->toCell()->x(),
                    turn->toCell()->y(), turn->result());
}

int markers(const Board& b, const char* name) {
    int n = 0;
    for (int x = 0; x < 17; ++x) {
        for (int y = 0; y < 9; ++y) {
            if (DisplayObject* layer = b.highlightFor(b.cellAtX(x, y))) {
                for (const auto& child : layer->children()) {
                    n += child->name() == name ? 1 : 0;
                }
            }
        }
    }
    return n;
}
} // namespace

TEST_F(BoardHints, TiesGoToTheFirstBallAndTheFirstTargetInScanOrder) {
    LevelSpec spec;
    spec.map =
        gridRows({"11111111111", "11111111111", "11111111111", "11111111111", "11111111111", "11111111111"});
    // Two locked pairs of '1' waiting at (2,0) and (2,5); two movable '1' at (5,3) and (9,3).
    spec.balls = gridRows({"11", "", "", "00000100010", "", "11"});
    spec.locks = gridRows({"11", "", "", "", "", "11"});
    Board& b = load(spec);
    Ref<Turn> best = b.findPossibleTurns();
    EXPECT_EQ(describe(best), "5,3 -> 2,0 = 3");
    EXPECT_EQ(describe(b.findBestPossibleTurnFor(b.cellAtX(9, 3)->ball())), "9,3 -> 2,0 = 3");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->path()->cells().back().get(), b.cellAtX(2, 0));
    EXPECT_TRUE(b.highlighted());
    EXPECT_EQ(b.hintBall(), b.cellAtX(5, 3)->ball());
    EXPECT_EQ(b.hintBall()->stateName(), "hint");
    EXPECT_EQ(markers(b, "turn_path"), static_cast<int>(best->path()->stepsCount()));
}

TEST_F(BoardHints, PlatesOnTheLineCountForTheMoveAndPlatesLeftBehindAgainstIt) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111", "11111111", "11111111", "21111111", "11111111", "13111111"});
    // Locked '2' pairs at row 0 (no plate) and row 4 (a plate under (0,4)): the later one is worth more.
    spec.balls = gridRows({"22", "", "", "", "22", "", "00000002"});
    spec.locks = gridRows({"11", "", "", "", "11"});
    Board& b = load(spec);
    EXPECT_EQ(describe(b.findPossibleTurns()), "7,6 -> 2,4 = 4");

    // A '3' on a two-plate cell: its move is worth 3 − 2; the same move from a plain cell is worth 3.
    LevelSpec second;
    second.map = gridRows({"11111111", "11111111", "11111111", "11111111", "31111111"});
    second.balls = gridRows({"33", "", "", "", "3000003"});
    second.locks = gridRows({"11"});
    Board& c = load(second);
    EXPECT_EQ(describe(c.findBestPossibleTurnFor(c.cellAtX(0, 4)->ball())), "0,4 -> 2,0 = 1");
    EXPECT_EQ(describe(c.findPossibleTurns()), "6,4 -> 2,0 = 3");
}

TEST_F(BoardHints, LockedNewAndWalledInBallsAreNeverHinted) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111", "11111111", "11111111"});
    // A pair of '4' waits at (2,0). The '4' at (6,3) is locked; the '4' at (7,0) is walled in by
    // (6,0), (7,1) and the board's edge.
    spec.balls = gridRows({"44000054", "00000007", "", "00000040"});
    spec.locks = gridRows({"", "", "", "00000010"});
    Board& b = load(spec);
    b.placeBall(Board::createBallWithType(u'4'), 4, 2); // a new ball
    EXPECT_EQ(describe(b.findPossibleTurns()), "none");
    EXPECT_FALSE(b.highlighted());
    EXPECT_EQ(markers(b, "turn_path"), 0);
    // Unlocked, the ball at (6,3) is hinted.
    b.cellAtX(6, 3)->setLocked(false);
    EXPECT_EQ(describe(b.findPossibleTurns()), "6,3 -> 2,0 = 3");
}

TEST_F(BoardHints, TheIdleTimerShowsTheHintAndSelectingRemovesIt) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111", "11111"});
    spec.balls = gridRows({"11", "", "00001"});
    Board& b = load(spec);
    b.setHintTime(b.timeFromLastTurn() + 0.5f); // the growth at the start took some time already
    frames(29);
    EXPECT_FALSE(b.highlighted());
    frames(2);
    EXPECT_TRUE(b.highlighted());
    EXPECT_EQ(b.timeFromLastTurn(), 0.0f);
    EXPECT_GT(markers(b, "turn_path"), 0);
    Ball* hinted = b.hintBall();
    ASSERT_EQ(hinted, b.cellAtX(4, 2)->ball());

    click(0, 0); // select another ball
    EXPECT_FALSE(b.highlighted());
    EXPECT_EQ(b.hintBall(), nullptr);
    EXPECT_EQ(hinted->stateName(), "default");
    EXPECT_EQ(markers(b, "turn_path"), 0);
    // While a ball is selected no hint comes.
    frames(60);
    EXPECT_FALSE(b.highlighted());
}

TEST_F(BoardHints, WithoutAMoveTheSearchRunsOncePerIdlePeriod) {
    LevelSpec spec;
    spec.map = gridRows({"11111"});
    spec.balls = gridRows({"12"});
    Board& b = load(spec);
    b.setHintTime(0.5f);
    LogCapture log;
    frames(66); // 1.1 s
    int searches = 0;
    for (const std::string& line : log.lines) {
        searches += line.rfind("findPossibleTurns finished in", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(searches, 2);
    EXPECT_FALSE(b.highlighted());
}
