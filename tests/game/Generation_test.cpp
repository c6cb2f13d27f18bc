// New balls: how many, of which types, on which cells, and in which order the random numbers are drawn.

#include "BoardFixture.h"
#include "core/KSRandom.h"

namespace {

// The C standard's example generator, written out again so the tests check the board's draws
// independently of the engine's generator.
class Lcg {
public:
    // The tests start it at 1 or at the value of KSRandState() read just before the draws under
    // test, so it runs in step with the engine's generator.
    explicit Lcg(std::uint32_t state) : state(state) {}
    int next() {
        // The unsigned product wraps modulo 2^32, which the sequence depends on; a signed type
        // would overflow with undefined behaviour.
        state = state * 1103515245u + 12345u;
        // Drops the low 16 bits and keeps the next 15, so results run from 0 to 32767. From state
        // 1 the new state is 1103527590 and the result 16838.
        return static_cast<int>((state / 65536u) % 32768u);
    }
    // Compared with KSRandState() after a test's draws: one draw too many or too few shows up here
    // even when the balls themselves look right.
    std::uint32_t state;
};

// Counts the cells that hold a new ball over the whole 17 by 9 grid. Positions without a cell give
// null and are skipped, so small maps can be counted too.
int countNext(const BoardTest& t, const Board& b) {
    int n = 0;
    for (int x = 0; x < 17; ++x) {
        for (int y = 0; y < 9; ++y) {
            n += b.cellAtX(x, y) != nullptr && b.cellAtX(x, y)->nextBall() != nullptr ? 1 : 0;
        }
    }
    (void)t;
    return n;
}

} // namespace

using BoardGeneration = BoardTest;

TEST(BoardWeights, EntriesPerWeightFollowTheFloatProduct) {
    // The counts equal ten times the exact value of the float, rounded up. 0.1f lies a little
    // above 0.1, so its product is just over 1 and gives 2; 0.7f lies a little below 0.7 and gives
    // 7; 0.5 and 1.0 are exact and give 5 and 10. Rounding the weight to a decimal first would
    // break the table.
    const std::pair<float, std::uint64_t> table[] = {
        {0.05f, 1}, {0.1f, 2},  {0.2f, 3}, {0.25f, 3}, {0.3f, 4},  {0.4f, 5}, {0.5f, 5},  {0.6f, 7},
        {0.7f, 7},  {0.75f, 8}, {0.8f, 9}, {0.9f, 9},  {1.0f, 10}, {0.0f, 0}, {-1.0f, 0}, {2.0f, 20},
    };
    for (auto [p, n] : table) {
        EXPECT_EQ(Board::weightEntries(p), n) << p;
    }
    EXPECT_EQ(Board::weightEntries(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_GT(Board::weightEntries(std::numeric_limits<float>::infinity()), 1000000u)
        << "held at a bound, not endless";
}

TEST_F(BoardGeneration, ShuffleFirstThenDefaultColourThenPickForEveryBall) {
    LevelSpec spec;
    spec.map = gridRows({"1111111111"});
    spec.options = {{"initial_balls", "<integer>4</integer>"}, {"colors", "<string>3</string>"}};
    spec.has_probs = true;
    spec.probs = "<key>1</key><real>1.0</real><key>8</key><real>0.1</real>"; // ten '1', two '8'
    board = DisplayObject::make<Board>();
    board->setFilename(writeLevel(spec));
    board->reset();

    Lcg rand(1);
    std::vector<int> cells = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}; // x of the empty cells, in scan order
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Step i swaps with one of the cells from i to the end. The last step has a single choice
        // but still draws, so ten cells cost ten draws.
        std::swap(cells[i], cells[i + static_cast<std::size_t>(rand.next()) % (cells.size() - i)]);
    }
    std::string expected(10, '0');
    for (int ball = 0; ball < 4; ++ball) {
        // This colour is overwritten by the pick below, but its draw must be made or the later
        // ones would shift by one.
        char type = static_cast<char>('1' + rand.next() % 3);
        // The list has twelve entries, ten of '1' followed by two of '8': remainders 0 to 9 mean
        // '1', 10 and 11 mean '8'.
        type = rand.next() % 12 < 10 ? '1' : '8';
        // Cells are taken from the back of the shuffled list; removing each one after use keeps
        // two balls off the same cell.
        expected[static_cast<std::size_t>(cells.back())] = type;
        cells.pop_back();
    }
    std::string next;
    for (int x = 0; x < 10; ++x) {
        next += nextAt(x, 0);
        if (nextAt(x, 0) != '0') {
            EXPECT_EQ(board->cellAtX(x, 0)->nextBall()->stateName(), "grow") << "initial balls grow at once";
        }
    }
    EXPECT_EQ(next, expected);
    // Equal states confirm the total of 18 draws: ten for the shuffle and two for each of the four
    // balls.
    EXPECT_EQ(KSRandState(), rand.state);
    EXPECT_EQ(board->turn(), 1u);
}

TEST_F(BoardGeneration, WithoutProbsOnlyTheColourIsDrawnAndSurplusBallsStillDraw) {
    LevelSpec spec;
    spec.map = gridRows({"11111"});
    spec.options = {{"colors", "<integer>0</integer>"}}; // counts as one colour
    Board& b = load(spec);
    // Read after loading, so that draws made by the load itself do not count.
    const std::uint32_t before = KSRandState();
    b.generateBalls(8);
    Lcg rand(before);
    for (int i = 0; i < 5 + 8; ++i) { // the shuffle of five cells, then one colour per ball
        rand.next();
    }
    EXPECT_EQ(KSRandState(), rand.state);
    // New balls are not part of ballRows until they grow, so the row still reads as empty.
    EXPECT_EQ(ballRows()[0].substr(0, 5), "00000");
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(nextAt(x, 0), '1') << x;
    }
    // No empty cell left: the next turn places nothing but still draws.
    b.generateBalls(2);
    EXPECT_EQ(countNext(*this, b), 5);
    EXPECT_EQ(b.turn(), 2u);
}

TEST_F(BoardGeneration, NewAndGrownBallsAreNeverChosenAgain) {
    LevelSpec spec;
    spec.map = gridRows({"1111"});
    spec.balls = gridRows({"0300"});
    Board& b = load(spec);
    b.generateBalls(2);
    EXPECT_EQ(countNext(*this, b), 2);
    // Three cells were free at first and two are taken now, so just one of these two balls finds a
    // place.
    b.generateBalls(2);
    EXPECT_EQ(countNext(*this, b), 3);
    EXPECT_EQ(nextAt(1, 0), '0') << "the cell of the grown ball";
}

TEST_F(BoardGeneration, DelayedTypesComeOnlyFromTheirTurn) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111", "11111111111111111", "11111111111111111",
                         "11111111111111111", "11111111111111111"});
    // With one colour the default is always '1', so a '9' can come from the weighted list alone.
    spec.options = {{"colors", "<integer>1</integer>"}};
    spec.has_probs = true;
    spec.probs = "<key>1</key><real>1</real><key>9</key><real>1</real>";
    spec.has_delays = true;
    spec.delays = "<key>9</key><string>5</string>";
    Board& b = load(spec);
    auto bombs = [&] {
        int n = 0;
        for (int x = 0; x < 17; ++x) {
            for (int y = 0; y < 9; ++y) {
                n += nextAt(x, y) == '9' ? 1 : 0;
            }
        }
        return n;
    };
    for (std::uint32_t turn = 1; turn <= 4; ++turn) {
        b.generateBalls(5);
        EXPECT_EQ(b.turn(), turn);
        EXPECT_EQ(bombs(), 0) << "turn " << turn;
    }
    // This call makes turn 5, the first on which '9' may be picked. Both types then have ten
    // entries, so about half of the ten balls should be bombs.
    b.generateBalls(10);
    EXPECT_EQ(b.turn(), 5u);
    EXPECT_GT(bombs(), 0);
    EXPECT_EQ(countNext(*this, b), 30);
}

TEST_F(BoardGeneration, AListThatEndsUpEmptyKeepsTheDefaultColour) {
    LevelSpec spec;
    spec.map = gridRows({"11111"});
    spec.options = {{"colors", "<integer>1</integer>"}};
    spec.has_probs = true;
    // The list ends up empty for two reasons: weight 0 gives '9' no entries, and '8' is held back
    // until turn 99.
    spec.probs = "<key>9</key><real>0</real><key>8</key><real>1</real>";
    spec.has_delays = true;
    spec.delays = "<key>8</key><integer>99</integer>";
    Board& b = load(spec);
    const std::uint32_t before = KSRandState();
    b.generateBalls(3);
    Lcg rand(before);
    for (int i = 0; i < 5 + 3 * 2; ++i) { // the pick is drawn even though the list is empty
        rand.next();
    }
    EXPECT_EQ(KSRandState(), rand.state);
    EXPECT_EQ(countNext(*this, b), 3);
    for (int x = 0; x < 5; ++x) {
        EXPECT_TRUE(nextAt(x, 0) == '0' || nextAt(x, 0) == '1') << x;
    }
}

TEST_F(BoardGeneration, MoveCountsOutsideOneToNineHundredNinetyNineGenerateNothing) {
    for (const char* balls : {"<integer>0</integer>", "<integer>1000</integer>", "<integer>-1</integer>"}) {
        LevelSpec spec;
        spec.map = gridRows({"11111", "11111"});
        spec.balls = gridRows({"1"});
        spec.options = {{"balls", balls}};
        Board& b = load(spec);
        // The lone '1' completes no line, so the turn count stays at 0 because of the ball count
        // and not because of a removal.
        ASSERT_TRUE(move(0, 0, 4, 1));
        EXPECT_EQ(b.turn(), 0u) << balls;
        EXPECT_EQ(countNext(*this, b), 0) << balls;
    }
}

TEST_F(BoardGeneration, AfterARemovalRballsComeOnlyBelowTheRateLimit) {
    for (auto [limit, expected_turn] :
         {std::pair{"<integer>0</integer>", 0u}, std::pair{"<string>50</string>", 1u}}) {
        LevelSpec spec;
        spec.map = gridRows({"11111", "11111"});
        spec.balls = gridRows({"22005", "0020"}); // the '5' can still move after the line
        spec.options = {{"rballs", "<integer>2</integer>"}, {"rate_limit", limit}};
        Board& b = load(spec);
        // Completes 222 in the top row. Once it is gone the '5' is the one ball left on ten cells:
        // limit 0 then gives no new balls, limit 50 gives two.
        ASSERT_TRUE(move(2, 1, 2, 0));
        EXPECT_EQ(b.turn(), expected_turn) << limit;
        EXPECT_EQ(countNext(*this, b), expected_turn == 0 ? 0 : 2) << limit;
    }
}

TEST_F(BoardGeneration, FreezeSkipsTwoGrowthStepsAndOneGeneration) {
    LevelSpec spec;
    spec.map = gridRows({"11111111111111111", "11111111111111111", "11111111111111111"});
    spec.balls = gridRows({"1b"});
    spec.options = {{"balls", "<integer>2</integer>"}, {"colors", "<integer>7</integer>"}};
    Board& b = load(spec);
    auto grown = [&] {
        int n = 0;
        for (const std::string& row : ballRows()) {
            n += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '0'; }));
        }
        return n;
    };
    // The plain ball walks back and forth along the bottom row.
    ASSERT_TRUE(move(0, 0, 0, 2));
    EXPECT_EQ(b.turn(), 1u);
    EXPECT_EQ(countNext(*this, b), 2);

    ASSERT_TRUE(move(1, 0, 1, 1)); // the freeze ball: no move on the board, the ball is used up
    // Later moves lower this count by one. Going from 2 to 1 skips growth and new balls; going
    // from 1 to 0 skips growth alone.
    EXPECT_EQ(b.freezeCount(), 2);
    EXPECT_EQ(b.moves(), 1u);
    EXPECT_EQ(ballAt(1, 1), '0');

    ASSERT_TRUE(move(0, 2, 16, 2)); // neither growth nor previews
    EXPECT_EQ(b.freezeCount(), 1);
    EXPECT_EQ(b.turn(), 1u);
    EXPECT_EQ(countNext(*this, b), 2);
    EXPECT_EQ(grown(), 1);

    ASSERT_TRUE(move(16, 2, 0, 2)); // previews but no growth
    EXPECT_EQ(b.freezeCount(), 0);
    EXPECT_EQ(b.turn(), 2u);
    // The two balls from before the freeze are still waiting to grow, and two more have joined
    // them.
    EXPECT_EQ(countNext(*this, b), 4);
    EXPECT_EQ(grown(), 1);

    ASSERT_TRUE(move(0, 2, 16, 2)); // everything grows again
    EXPECT_EQ(b.turn(), 3u);
    EXPECT_GT(grown(), 1);
}

TEST_F(BoardGeneration, FillRateCountsGrownBallsAndASingleFreeCellAsFull) {
    LevelSpec spec;
    spec.map = gridRows({"1111111111"});
    spec.balls = gridRows({"1234567120"});
    Board& b = load(spec);
    // The exact comparison is meant: with one free cell the rate is set to full, where a plain
    // division would give 0.9.
    EXPECT_EQ(b.fillRate(), 1.0f) << "9 of 10";
    b.removeBallAt(b.cellAtX(0, 0));
    EXPECT_FLOAT_EQ(b.fillRate(), 0.8f);
    b.placeBall(Board::createBallWithType(u'3'), 0, 0);
    EXPECT_FLOAT_EQ(b.fillRate(), 0.8f) << "new balls do not count";
}
