#include "game/Path.h"

#include "BoardFixture.h"
#include "game/PathFindNode.h"

namespace {
// The path as "x,y x,y …".
std::string steps(const Path* path) {
    if (path == nullptr) {
        return "none";
    }
    std::string text;
    for (const Ref<Cell>& cell : path->cells()) {
        text += (text.empty() ? "" : " ") + std::to_string(cell->x()) + "," + std::to_string(cell->y());
    }
    return text;
}
} // namespace

class BoardPath : public BoardTest {
protected:
    std::string path(int x1, int y1, int x2, int y2) {
        Ref<Path> p = board->findPath(board->cellAtX(x1, y1), board->cellAtX(x2, y2));
        return steps(p.get());
    }
};

TEST_F(BoardPath, BasicCases) {
    LevelSpec spec;
    spec.map = gridRows({"11111", "11011", "11111", "00100"});
    spec.balls = gridRows({"00200", "00000", "02320", "00000"});
    load(spec);
    struct Case {
        int x1, y1, x2, y2;
        std::string expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "none"},    // to itself
        {0, 0, 2, 0, "none"},    // onto a grown ball
        {0, 0, 1, 0, "1,0"},     // a neighbour: one step
        {0, 0, 0, 2, "0,1 0,2"}, // straight down
        {2, 3, 0, 0, "none"},    // the start's neighbours are all blocked or missing
        {0, 2, 2, 3, "none"},    // the finish is walled in
    };
    for (const Case& c : cases) {
        EXPECT_EQ(path(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST_F(BoardPath, ARowWithNothingInBetweenIsWalkedStraight) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111"});
    load(spec);
    EXPECT_EQ(path(2, 0, 6, 0), "3,0 4,0 5,0 6,0");
    EXPECT_EQ(path(6, 1, 2, 1), "5,1 4,1 3,1 2,1");
}

TEST_F(BoardPath, NewBallsDoNotBlockGrownBallsDo) {
    LevelSpec spec;
    spec.map = gridRows({"111"});
    spec.balls = gridRows({"1"});
    load(spec);
    Ref<Ball> fresh = Board::createBallWithType(u'2');
    board->placeBall(fresh, 1, 0);
    ASSERT_EQ(nextAt(1, 0), '2');
    EXPECT_EQ(path(0, 0, 2, 0), "1,0 2,0");
    EXPECT_EQ(path(0, 0, 1, 0), "1,0");
    putBall('3', 1, 0);
    EXPECT_EQ(path(0, 0, 2, 0), "none");
}

TEST_F(BoardPath, MissingCellsAreWallsAndTheEdgeIsNeverCrossed) {
    // Two rooms joined by one door at the bottom.
    LevelSpec spec;
    spec.map = gridRows({"11011", "11011", "11111"});
    load(spec);
    EXPECT_EQ(path(1, 0, 3, 0), "1,1 1,2 2,2 3,2 3,1 3,0");
    EXPECT_EQ(board->spaceIsBlocked(2, 0), true);
    EXPECT_EQ(board->spaceIsBlocked(-1, 0), true);
    EXPECT_EQ(board->spaceIsBlocked(0, 9), true);
    EXPECT_EQ(board->spaceIsBlocked(0, 0), false);
}

TEST_F(BoardPath, TheGreedySearchPrefersUpLeftRightDownAndTheEarlierNode) {
    // From (0,0) to (2,2) on an open 3 × 3: both first neighbours cost the same (1 + 3); right (1,0) is
    // added before down (0,1), so it is expanded first and the path goes right before it goes down.
    LevelSpec spec;
    spec.map = gridRows({"111", "111", "111"});
    load(spec);
    EXPECT_EQ(path(0, 0, 2, 2), "1,0 2,0 2,1 2,2");
    // Up before left: from (2,2) to (0,0) up (2,1) is added before left (1,2) and wins the tie.
    EXPECT_EQ(path(2, 2, 0, 0), "2,1 2,0 1,0 0,0");
    // Round a ball at (1,1) from (0,1) to (2,1): up (0,0) and down (0,2) tie; up was added first, so
    // the way above is found.
    putBall('5', 1, 1);
    EXPECT_EQ(path(0, 1, 2, 1), "0,0 1,0 2,0 2,1");
}

TEST_F(BoardPath, NodeListHelpers) {
    std::vector<Ref<PathFindNode>> list;
    EXPECT_EQ(Board::lowestCostNodeInArray(list), nullptr);
    for (auto [x, y, cost] :
         {std::tuple{1, 1, 5}, std::tuple{2, 1, 3}, std::tuple{3, 1, 3}, std::tuple{2, 1, 1}}) {
        Ref<PathFindNode> node = PathFindNode::node();
        node->nodeX = x;
        node->nodeY = y;
        node->cost = cost;
        list.push_back(node);
    }
    EXPECT_EQ(Board::lowestCostNodeInArray(list), list[3].get());
    list.pop_back();
    EXPECT_EQ(Board::lowestCostNodeInArray(list), list[1].get()) << "the first of two equally cheap nodes";
    EXPECT_EQ(Board::nodeInArray(list, 2, 1), list[1].get());
    EXPECT_EQ(Board::nodeInArray(list, 9, 9), nullptr);
}

TEST(PathSteps, AddStepInsertsAtTheFrontPopStepTakesTheFirst) {
    Ref<Path> path = Path::init();
    EXPECT_EQ(path->popStep(), nullptr);
    auto a = KSMake<Cell>();
    auto b = KSMake<Cell>();
    path->addStep(a);
    path->addStep(b);
    EXPECT_EQ(path->stepsCount(), 2u);
    EXPECT_EQ(path->popStep(), b);
    EXPECT_EQ(path->popStep(), a);
    EXPECT_EQ(path->stepsCount(), 0u);
}
