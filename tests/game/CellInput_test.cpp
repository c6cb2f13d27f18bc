// Pointer input on the board: selecting, hovering, sending, and what the cells refuse.

#include "BoardFixture.h"
#include "app/Director.h"
#include "config.h"

using BoardInput = BoardTest;

namespace {
// Counts the markers in the highlight layers of the whole grid, one for each step of the path
// shown. The small maps leave many positions without a cell, so highlightFor() is also asked about
// null and has to answer null.
int pathMarkers(const Board& b) {
    int n = 0;
    for (int x = 0; x < 17; ++x) {
        for (int y = 0; y < 9; ++y) {
            if (DisplayObject* layer = b.highlightFor(b.cellAtX(x, y))) {
                n += static_cast<int>(layer->children().size());
            }
        }
    }
    return n;
}
} // namespace

TEST_F(BoardInput, SelectingThenHoveringShowsThePathAndReleasingSendsTheBall) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"1"});
    Board& b = load(spec);
    Ball* ball = b.cellAtX(0, 0)->ball();
    click(0, 0);
    EXPECT_EQ(b.selected(), ball);
    EXPECT_EQ(ball->stateName(), "selected");
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"move_start"});
    click(0, 0); // again: nothing changes
    EXPECT_EQ(b.selected(), ball);
    EXPECT_TRUE(takeEffects().empty());

    // The start cell carries no marker: three columns and one row make four steps, hence four
    // markers.
    scene->mouseMove(cellPoint(3, 1));
    EXPECT_EQ(pathMarkers(b), 4) << "(1,0) (2,0) (3,0) (3,1) or another four-step way";
    scene->buttonDown(msLeft, cellPoint(3, 1));
    scene->buttonUp(msLeft, cellPoint(3, 1));
    EXPECT_EQ(pathMarkers(b), 0);
    EXPECT_EQ(b.selected(), nullptr);
    EXPECT_TRUE(b.ballInFlight());
    // A resting ball belongs to its cell. In flight it becomes a child of the board and its old
    // cell is empty at once.
    EXPECT_EQ(ball->parent(), &b) << "travels above the cells";
    EXPECT_EQ(ball->stateName(), "moving");
    EXPECT_FALSE(ball->enabled());
    EXPECT_EQ(b.cellAtX(0, 0)->ball(), nullptr);
    // Two frames a cell, then the landing.
    frames(7);
    EXPECT_TRUE(b.ballInFlight());
    // Four cells at two frames each take eight frames, so the ball is still under way after seven
    // and has landed after nine.
    frames(2);
    EXPECT_FALSE(b.ballInFlight());
    EXPECT_EQ(b.cellAtX(3, 1)->ball(), ball);
    EXPECT_EQ(ball->stateName(), "default");
    EXPECT_TRUE(ball->enabled());
    EXPECT_EQ(b.moves(), 1u);
}

TEST_F(BoardInput, ANewBallNeitherBlocksNorRefusesAMovedBallAndGrowsOnceTheCellIsFree) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"1"});
    Board& b = load(spec);
    // placeBall() without grow() leaves these as waiting new balls, which do not occupy their
    // cells yet.
    b.placeBall(Board::createBallWithType(u'2'), 2, 0);
    b.placeBall(Board::createBallWithType(u'3'), 3, 0);
    ASSERT_TRUE(move(0, 0, 3, 0));
    EXPECT_EQ(ballAt(3, 0), '1');
    // The moved ball lands on the cell and the waiting one stays beneath it, so the cell holds
    // both at once.
    EXPECT_EQ(nextAt(3, 0), '3');
    EXPECT_EQ(b.cellAtX(3, 0)->nextBall()->stateName(), "new") << "no growth under a grown ball";
    EXPECT_EQ(ballAt(2, 0), '2') << "the other new ball grew";
    ASSERT_TRUE(move(3, 0, 4, 1));
    // The '3' grows when the move that freed its cell has ended.
    EXPECT_EQ(ballAt(3, 0), '3');
}

TEST_F(BoardInput, CellsThatRefuseTheSelectedBall) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"1020"});
    Board& b = load(spec);
    // A click on an empty cell while nothing is selected.
    click(4, 1);
    EXPECT_EQ(b.selected(), nullptr);
    EXPECT_FALSE(b.ballInFlight());

    // A cell whose new ball is growing; a cell with a grown ball; the right button.
    b.placeBall(Board::createBallWithType(u'4'), 4, 0);
    // No frame runs between grow() and the clicks, so the ball is still growing. That is what
    // makes the cell refuse, unlike a new ball that merely waits.
    b.cellAtX(4, 0)->grow();
    click(0, 0);
    click(4, 0);
    EXPECT_FALSE(b.ballInFlight());
    click(2, 0);
    // Choosing another grown ball replaces the selection instead of being taken as a target.
    EXPECT_EQ(b.selected(), b.cellAtX(2, 0)->ball()) << "a click on another grown ball selects it";
    EXPECT_FALSE(b.ballInFlight());
    // (4,1) is empty and a ball is selected, so the left button would send it. The right button
    // must not.
    scene->mouseMove(cellPoint(4, 1));
    scene->buttonDown(msRight, cellPoint(4, 1));
    scene->buttonUp(msRight, cellPoint(4, 1));
    EXPECT_FALSE(b.ballInFlight());
    EXPECT_EQ(b.cellAtX(0, 0)->ball()->stateName(), "default") << "the first ball was deselected";
}

TEST_F(BoardInput, NoWayShowsOverAnUnreachableEmptyCellOnly) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111", "11111"});
    spec.balls = gridRows({"10020", "00025", "00053"}); // (4,0) is walled in by (3,0) and (4,1)
    Board& b = load(spec);
    // The board works with a child of the scene called "noway", so the test supplies a hidden one.
    // Hovering shows it and moves it onto the cell, using the cell's absolute position because the
    // sign belongs to the scene and not to the board.
    auto noway = DisplayObject::makeWithRect(KSMakeRect(0, 0, 56, 56));
    noway->setName("noway");
    noway->setVisible(false);
    scene->addChild(noway);

    click(0, 0);
    scene->mouseMove(cellPoint(4, 0)); // walled in by (3,0) and (4,1)
    EXPECT_TRUE(noway->visible());
    EXPECT_FALSE(noway->enabled());
    EXPECT_EQ(noway->position(), b.cellAtX(4, 0)->absolutePosition());
    EXPECT_EQ(pathMarkers(b), 0);
    // Moving on to a reachable cell has to hide the sign again and bring the path back.
    scene->mouseMove(cellPoint(1, 2));
    EXPECT_FALSE(noway->visible());
    EXPECT_GT(pathMarkers(b), 0);
    scene->mouseMove(cellPoint(4, 2)); // a ball: nothing to show
    EXPECT_FALSE(noway->visible());
}

TEST_F(BoardInput, ALockedBallIsNeitherHoveredNorSelected) {
    LevelSpec spec;
    spec.map = gridRows({"11111"});
    spec.balls = gridRows({"10002"});
    spec.locks = gridRows({"1"});
    Board& b = load(spec);
    Ball* locked = b.cellAtX(0, 0)->ball();
    scene->mouseMove(cellPoint(0, 0));
    EXPECT_NE(locked->stateName(), "mouseover");
    click(0, 0);
    EXPECT_EQ(b.selected(), nullptr);
    scene->mouseMove(cellPoint(4, 0));
    // The unlocked ball does react to the pointer, which shows that the checks on the locked one
    // did not pass merely because hovering had no effect.
    EXPECT_EQ(b.cellAtX(4, 0)->ball()->stateName(), "mouseover");
}

TEST_F(BoardInput, ASecondBallCannotBeSentWhileOneTravels) {
    LevelSpec spec;
    spec.map = gridRows({"11111111", "11111111"});
    spec.balls = gridRows({"1000000", "2"});
    Board& b = load(spec);
    click(0, 0);
    click(7, 0);
    ASSERT_TRUE(b.ballInFlight());
    click(0, 1);
    // A selection made during a flight is kept, but the click on a target that follows is ignored
    // until the first ball lands.
    EXPECT_EQ(b.selected(), b.cellAtX(0, 1)->ball()) << "selecting is allowed";
    click(7, 0); // the same target: would replace the first ball on landing
    frames(1);
    // Balls in flight are direct children of the board while resting ones sit in their cells, so
    // counting Ball children counts the travelling balls.
    int travelling = 0;
    for (const auto& child : b.children()) {
        travelling += dynamic_cast<Ball*>(child.get()) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(travelling, 1);
    settle();
    EXPECT_EQ(ballAt(7, 0), '1');
    EXPECT_EQ(ballAt(0, 1), '2');
    // Once the first ball has landed, the refusal ends and the second can be sent normally.
    ASSERT_TRUE(move(0, 1, 6, 0));
    EXPECT_EQ(ballAt(6, 0), '2');
}

TEST_F(BoardInput, ASelectedBallTakenByARocketCannotBeSent) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111"});
    spec.balls = gridRows({"01000", "00000"});
    Board& b = load(spec);
    click(1, 0);
    ASSERT_NE(b.selected(), nullptr);
    // The rocket stands in the row of the selected ball, two cells to its right, and removes it
    // while it is still selected.
    putBall('h', 3, 0)->fire();
    settle();
    EXPECT_EQ(ballAt(1, 0), '0');
    // The removed ball must no longer count as selected, or this click would send a ball that is
    // not on the board. The hover below checks the same for the path.
    click(2, 1); // nothing to send any more
    EXPECT_FALSE(b.ballInFlight());
    scene->mouseMove(cellPoint(4, 1));
    EXPECT_EQ(pathMarkers(b), 0);
}
