// The frame tiles around the level's cells.

#include "game/FrameSet.h"

#include "BoardFixture.h"

namespace {

// The tiles of the frame set at board position (x, y), as a sorted list of indexes.
std::vector<int> tiles(const Board& b, int x, int y) {
    std::vector<int> set;
    // A position outside the frame area gives null and therefore an empty list, just like a
    // position without tiles. A test that must tell them apart asks frameSetAt() itself.
    const FrameSet* f = b.frameSetAt(x, y);
    for (int i = 0; i < 12 && f != nullptr; ++i) {
        if (f->frame(i)) {
            set.push_back(i);
        }
    }
    return set;
}

using Tiles = std::vector<int>;

} // namespace

using BoardFrame = BoardTest;

TEST(FrameSetFlags, OutOfRangeIndexesAreIgnored) {
    Ref<FrameSet> f = FrameSet::initWithRect(KSMakeRect(0, 0, 56, 56), FrameSet::Images{});
    f->setFrame(-1);
    f->setFrame(12);
    f->setFrame(11);
    // Reading is bounded like writing. Index 11 is the last valid one, and index 0 shows that no
    // bad index was redirected to the start.
    EXPECT_FALSE(f->frame(-1));
    EXPECT_FALSE(f->frame(12));
    EXPECT_TRUE(f->frame(11));
    EXPECT_FALSE(f->frame(0));
}

TEST_F(BoardFrame, ASingleCellGetsEdgesAroundItAndOuterCornersOnItsDiagonals) {
    LevelSpec spec;
    spec.map = gridRows({"", "", "", "", "000000001"});
    Board& b = load(spec);
    const int x = 8, y = 4;
    // The number tells where the tile lies from the cell: 0 above, 1 right, 2 below and 3 left,
    // then 8 upper right, 9 lower right, 10 lower left and 11 upper left.
    EXPECT_EQ(tiles(b, x, y - 1), Tiles{0});
    EXPECT_EQ(tiles(b, x, y + 1), Tiles{2});
    EXPECT_EQ(tiles(b, x - 1, y), Tiles{3});
    EXPECT_EQ(tiles(b, x + 1, y), Tiles{1});
    EXPECT_EQ(tiles(b, x - 1, y - 1), Tiles{11});
    EXPECT_EQ(tiles(b, x + 1, y - 1), Tiles{8});
    EXPECT_EQ(tiles(b, x - 1, y + 1), Tiles{10});
    EXPECT_EQ(tiles(b, x + 1, y + 1), Tiles{9});
    EXPECT_EQ(tiles(b, x, y), Tiles{}) << "a position with a cell draws nothing";
    EXPECT_EQ(tiles(b, x - 2, y), Tiles{});
    // The rectangle is measured from the board's corner: position (7,3) starts at (392,168).
    EXPECT_EQ(b.frameSetAt(x - 1, y - 1)->rect(), KSMakeRect(7 * 56, 3 * 56, 56, 56));
}

TEST_F(BoardFrame, AFullMapGetsTheRingAndFourOuterCorners) {
    LevelSpec spec;
    spec.map = std::string(153, '1');
    Board& b = load(spec);
    for (int x = 0; x < 17; ++x) {
        // The cells diagonal to a ring position add no corner tile here, since the edge is already
        // there.
        EXPECT_EQ(tiles(b, x, -1), Tiles{0}) << x;
        EXPECT_EQ(tiles(b, x, 9), Tiles{2}) << x;
        for (int y = 0; y < 9; ++y) {
            EXPECT_EQ(tiles(b, x, y), Tiles{}) << x << "," << y;
        }
    }
    for (int y = 0; y < 9; ++y) {
        EXPECT_EQ(tiles(b, -1, y), Tiles{3}) << y;
        EXPECT_EQ(tiles(b, 17, y), Tiles{1}) << y;
    }
    EXPECT_EQ(tiles(b, -1, -1), Tiles{11});
    EXPECT_EQ(tiles(b, 17, -1), Tiles{8});
    EXPECT_EQ(tiles(b, -1, 9), Tiles{10});
    EXPECT_EQ(tiles(b, 17, 9), Tiles{9});
    // Frame positions reach one step beyond the grid, from -1 to 17 across, and further out there
    // is no set at all.
    EXPECT_EQ(b.frameSetAt(-2, 0), nullptr);
    EXPECT_EQ(b.frameSetAt(18, 0), nullptr);
}

TEST_F(BoardFrame, AnLShapedGapGetsAnInnerCornerBesidesItsEdges) {
    // Cells at (1,1), (2,1) and (2,2): the gap (1,2) has cells above it and to its right.
    LevelSpec spec;
    spec.map = gridRows({"", "011", "001"});
    Board& b = load(spec);
    // The cell above gives edge 2, the cell to the right gives edge 3, and the two edges meeting
    // at the corner add tile 4.
    EXPECT_EQ(tiles(b, 1, 2), (Tiles{2, 3, 4}));
    EXPECT_EQ(tiles(b, 3, 1), Tiles{1});
    // (3,0) touches only the cell at (2,1), and only diagonally, so it gets an outer corner and no
    // edge.
    EXPECT_EQ(tiles(b, 3, 0), Tiles{8});
}
