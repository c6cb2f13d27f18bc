/*
 * Checks the state a board builds from level data and the state it returns to on reset. The tests
 * fill a LevelSpec, let the fixture load it and then query cells, plates, locks, balls and
 * counters, while the type table is tested on the factory alone and unreadable files are handed to
 * the board directly. Grown balls appear only after frames have run, which is why loading and
 * restarting are followed by settling before balls are compared.
 */
#include "game/Board.h"

#include <fstream>

#include "BoardFixture.h"
#include "config.h"
#include "game/Badball.h"
#include "game/Bomb.h"
#include "game/Freeze.h"
#include "game/Hameleon.h"
#include "game/RemC.h"
#include "game/RocketBall.h"

using BoardModel = BoardTest;

TEST_F(BoardModel, CreateBallWithTypeFollowsTheTypeTable) {
    struct Case {
        char16_t type;
        const char* kind; // "" for no ball
        // Compared only for RemC rows, which carry two colours: 'd' expects '2' and '7', while 'c'
        // expects '1' twice.
        char16_t colour = u'0';
        char16_t colour2 = u'0';
    };
    const Case cases[] = {
        {u'1', "Ball"},
        {u'7', "Ball"},
        {u'8', "Hameleon"},
        {u'9', "Bomb"},
        {u'a', "Badball"},
        {u'b', "Freeze"},
        {u'c', "RemC", u'1', u'1'},
        {u'd', "RemC", u'2', u'7'},
        {u'e', "RemC", u'3', u'6'},
        {u'f', "RemC", u'4', u'4'},
        {u'g', "RemC", u'5', u'5'},
        {u'h', "RocketBall"},
        {u'k', "RocketBall"},
        {u'0', ""},
        {u'l', ""},
        {u'#', ""},
        {u'Z', ""},
        {u'\u00E9', ""},
    };
    for (const Case& c : cases) {
        Ref<Ball> ball = Board::createBallWithType(c.type);
        const std::string where = KSFormat("type %c", c.type);
        // An unknown type must yield a null reference, and the rest of the loop body would
        // dereference it.
        if (std::string(c.kind).empty()) {
            EXPECT_FALSE(ball) << where;
            continue;
        }
        ASSERT_TRUE(ball) << where;
        EXPECT_EQ(ball->type(), c.type) << where;
        // A ball comes from the factory not yet grown: it counts as a next ball, is disabled and
        // is in the state "new" until a cell grows it.
        EXPECT_TRUE(ball->next()) << where;
        EXPECT_FALSE(ball->enabled()) << where;
        EXPECT_EQ(ball->stateName(), "new") << where;
        // "Ball" is the fallback when no cast succeeds. A new subclass needs a line of its own
        // here, or it would be reported as a plain ball.
        const std::string kind = dynamic_cast<Hameleon*>(ball.get())     ? "Hameleon"
                                 : dynamic_cast<Bomb*>(ball.get())       ? "Bomb"
                                 : dynamic_cast<Badball*>(ball.get())    ? "Badball"
                                 : dynamic_cast<Freeze*>(ball.get())     ? "Freeze"
                                 : dynamic_cast<RemC*>(ball.get())       ? "RemC"
                                 : dynamic_cast<RocketBall*>(ball.get()) ? "RocketBall"
                                                                         : "Ball";
        EXPECT_EQ(kind, c.kind) << where;
        if (auto* remover = dynamic_cast<RemC*>(ball.get())) {
            EXPECT_EQ(remover->ballType(), c.colour) << where;
            EXPECT_EQ(remover->ballType2(), c.colour2) << where;
        }
    }
}

TEST_F(BoardModel, ResetBuildsCellsPlatesLocksAndBalls) {
    LevelSpec spec;
    // A map digit gives a cell with one plate fewer than its value, so '1' has none and '4' has
    // three. Positions after the end of a row's text have no cell.
    spec.map = gridRows({"1234", "1"});
    spec.balls = gridRows({"0500", "0", "", "", "", "", "", "", "0000000000000000003"});
    spec.locks = gridRows({"01x0", "0", "", "", "", "", "", "", "1"});
    Board& b = load(spec);
    EXPECT_FALSE(b.endless());
    ASSERT_NE(b.cellAtX(0, 0), nullptr);
    EXPECT_EQ(b.cellAtX(1, 0)->plates(), 1);
    EXPECT_EQ(b.cellAtX(1, 0)->stateName(), "plate1");
    EXPECT_EQ(b.cellAtX(2, 0)->plates(), 2);
    EXPECT_EQ(b.cellAtX(2, 0)->stateName(), "plate2");
    EXPECT_EQ(b.cellAtX(3, 0)->plates(), 3) << "'4' is not a map character, but makes a cell like the others";
    EXPECT_EQ(b.cellAtX(4, 0), nullptr);
    EXPECT_EQ(b.cellAtX(0, 1)->plates(), 0);
    // Positions off the 17 by 9 grid answer null on either side, so callers may probe neighbours
    // without checking bounds first.
    EXPECT_EQ(b.cellAtX(-1, 0), nullptr);
    EXPECT_EQ(b.cellAtX(17, 0), nullptr);
    EXPECT_EQ(b.cellAtX(0, 9), nullptr);
    EXPECT_EQ(ballAt(1, 0), '5');
    EXPECT_TRUE(b.cellAtX(1, 0)->locked());
    EXPECT_NE(b.cellAtX(1, 0)->getChildByName("lock"), nullptr);
    EXPECT_TRUE(b.cellAtX(2, 0)->locked()) << "any character but '0' locks";
    EXPECT_FALSE(b.cellAtX(0, 0)->locked());
    EXPECT_EQ(b.cellAtX(0, 8), nullptr) << "a lock and a ball where the map has no cell are ignored";
    EXPECT_TRUE(b.highlightFor(b.cellAtX(0, 0)) != nullptr);
    EXPECT_FALSE(b.highlightFor(b.cellAtX(0, 0))->enabled());
}

TEST_F(BoardModel, EndlessExactlyWhenNoCellHasAPlate) {
    struct Case {
        std::string map;
        bool endless;
    };
    // A single plate anywhere makes the level finite. The third map has its only plate in the last
    // row at column 15, so the whole grid has to be looked at, and the empty map has no cells and
    // therefore no plates.
    const Case cases[] = {
        {gridRows({"111", "101"}), true},
        {gridRows({"111", "102"}), false},
        {gridRows({"1", "", "", "", "", "", "", "", "0000000000000003"}), false},
        {"", true},
    };
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.map = c.map;
        EXPECT_EQ(load(spec).endless(), c.endless) << c.map;
    }
}

TEST_F(BoardModel, ShortGridStringsArePaddedAndLongOnesCut) {
    LevelSpec spec;
    // Written without gridRows so that the odd length reaches the board: 20 characters are 17 for
    // the first row and 3 for the second.
    spec.map = std::string(20, '1'); // the top row and the first three cells of the second
    // The grid has 17 * 9 = 153 positions, so the four balls after them lie beyond its end and
    // must be dropped. The fill rate of 0 below confirms that none was placed.
    spec.balls = std::string(153, '0') + "1111";
    Board& b = load(spec);
    int cells = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            if (b.cellAtX(x, y) != nullptr) {
                ++cells;
                EXPECT_TRUE(y == 0 || (y == 1 && x < 3)) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(cells, 20);
    EXPECT_EQ(b.fillRate(), 0.0f);
}

TEST_F(BoardModel, AMissingOrBrokenFileGivesAnEmptyEndlessBoard) {
    // The empty string stands for a file that does not exist. The others are XML that breaks off,
    // plain text, and a well-formed plist whose root is an array instead of a dictionary.
    for (const std::string& content :
         {std::string(), std::string("<plist><dict><key>options</key>"), std::string("not xml at all"),
          std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")}) {
        // Built by hand because load() would write a proper level file over the broken content.
        board = DisplayObject::make<Board>();
        scene->addChild(board);
        const std::string path = dir.file("broken.plist.xml");
        if (!content.empty()) {
            std::ofstream(path) << content;
        }
        board->setFilename(content.empty() ? dir.file("missing.plist.xml") : path);
        board->reset();
        EXPECT_FALSE(board->levelData());
        EXPECT_TRUE(board->endless());
        EXPECT_EQ(board->fillRate(), 0.0f);
        EXPECT_EQ(board->turn(), 0u);
        frames(3);
        EXPECT_TRUE(board->idle());
        // A board without cells has no plates left and no free cell, yet it must count as neither
        // won nor lost.
        EXPECT_EQ(board->levelEnd(), Board::LevelEnd::None);
        // Removed so that the next round's frames do not also step this board.
        scene->removeChild(board.get());
    }
}

TEST_F(BoardModel, BadOptionValuesNeitherCrashNorHang) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> options;
        std::string probs;
        std::string delays;
    };
    // The map below has 17 + 17 + 5 = 39 cells, so 2000000000 initial balls fit an integer but not
    // the board, and 99999999999 does not even fit 32 bits. The other cases use negative numbers,
    // text, and containers where a number or string belongs.
    const Case cases[] = {
        {"huge counts",
         {{"balls", "<integer>1000</integer>"},
          {"rballs", "<string>99999999999</string>"},
          {"initial_balls", "<integer>2000000000</integer>"},
          {"colors", "<integer>40</integer>"}},
         "",
         ""},
        {"negative and zero",
         {{"balls", "<integer>-3</integer>"},
          {"colors", "<integer>0</integer>"},
          {"rate_limit", "<integer>-5</integer>"},
          {"initial_balls", "<integer>-7</integer>"},
          {"gold_time", "<real>-3</real>"}},
         "",
         ""},
        {"text",
         {{"balls", "<string>three</string>"},
          {"colors", "<string>x</string>"},
          {"gold_time", "<string>soon</string>"}},
         "<key>1</key><string>lots</string><key>2</key><real>-1</real><key></key><real>1</real><key>3</"
         "key><real>1e30</real>",
         "<key>1</key><string>later</string><key>3</key><integer>-2</integer>"},
        {"wrong kinds",
         {{"map", "<integer>111</integer>"}, {"locks", "<array/>"}, {"balls", "<dict/>"}},
         "<key>4</key><dict/>",
         "<key>4</key><array/>"},
    };
    for (const Case& c : cases) {
        LevelSpec spec;
        spec.map = gridRows({"11111111111111111", "11111111111111111", "11111"});
        spec.options = c.options;
        // An empty text in the table leaves the flag false, so only cases with text of their own
        // set it.
        spec.has_probs = !c.probs.empty();
        spec.probs = c.probs;
        spec.has_delays = !c.delays.empty();
        spec.delays = c.delays;
        Board& b = load(spec);
        // onMoveEnd() is called directly, so turns go by without a ball having to be sent. The
        // loop stops early once the level has ended, as it can when the board fills up.
        for (int move = 0; move < 3 && b.levelEnd() == Board::LevelEnd::None; ++move) {
            b.onMoveEnd();
            settle();
        }
        // settle() gives up quietly at its limit, so a board that never comes to rest is caught
        // here.
        EXPECT_TRUE(b.idle()) << c.name;
        EXPECT_LE(b.fillRate(), 1.0f) << c.name;
    }
}

TEST_F(BoardModel, RestartStartsTheLevelAfresh) {
    money = 250;
    LevelSpec spec;
    spec.map = gridRows({"11111", "11111", "11111"});
    spec.balls = gridRows({"11000", "00100", "30900"});
    spec.options = {{"gold_time", "<integer>60</integer>"}};
    Board& b = load(spec);
    EXPECT_EQ(b.currentMoney(), 250u);
    EXPECT_FLOAT_EQ(b.goldTime(), 60.0f);
    // The '1' from (2,1) joins those at (0,0) and (1,0). The line of three scores and the move is
    // counted, so the zeros expected after the reset are real changes.
    ASSERT_TRUE(move(2, 1, 2, 0)); // 1 1 1 in the top row
    EXPECT_GT(b.score(), 0u);
    EXPECT_EQ(b.moves(), 1u);
    click(0, 2);
    click(4, 0); // sent, and still on its way at the restart
    ASSERT_TRUE(b.ballInFlight());
    click(2, 2); // select the bomb
    ASSERT_NE(b.selected(), nullptr);
    // Together with the ball in flight and the selection above, these calls leave a freeze, a
    // rocket, a pending line removal and a changed hint time behind, which the reset has to clear.
    b.freeze();
    b.startRocketAt(b.cellAtX(0, 0), 1, 0);
    b.delayedRemoveLines();
    b.setHintTime(0.5f);
    Cell* old_cell = b.cellAtX(0, 0);

    b.reset();
    EXPECT_EQ(b.selected(), nullptr);
    EXPECT_EQ(b.score(), 0u);
    EXPECT_EQ(b.moves(), 0u);
    EXPECT_EQ(b.cascade(), 0u);
    EXPECT_EQ(b.playTime(), 0.0f);
    EXPECT_EQ(b.levelMoney(), 0u);
    EXPECT_EQ(b.freezeCount(), 0);
    EXPECT_TRUE(b.rockets().empty());
    EXPECT_FALSE(b.delayedRemoveLinesPending());
    EXPECT_EQ(b.hintTime(), 10.0f);
    // The old cell is examined before settle(), because its frames drain the release list and may
    // free the cell. Its cleared board pointer shows that it no longer refers to the board it came
    // from.
    EXPECT_NE(b.cellAtX(0, 0), old_cell) << "new cells";
    EXPECT_EQ(b.cellAtX(0, 0)->board(), &b);
    EXPECT_EQ(old_cell->board(), nullptr);
    EXPECT_FALSE(b.ballInFlight());
    // The preplaced balls are new again after a reset and have to grow before ballRows() can show
    // them.
    settle();
    EXPECT_EQ(ballRows()[0].substr(0, 5), "11000");
    EXPECT_EQ(ballRows()[1].substr(0, 5), "00100");
    EXPECT_EQ(ballRows()[2].substr(0, 5), "30900");
    // A flight flag left over from before the reset would make the board refuse this ball.
    EXPECT_TRUE(move(0, 2, 1, 1)) << "a ball can be sent on the restarted board";
}

TEST_F(BoardModel, PreplacedSpecialBallsOfferTheirTutorialsOnlyInAScene) {
    LevelSpec spec;
    spec.map = gridRows({"1111111111"});
    spec.balls = gridRows({"18c9h1ab"});
    load(spec);
    // Calls come in row order, left to right. The two plain '1' balls cause none, 'c' and 'h'
    // report the names "remc" and "rocket", and the others report their own type character.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"showTutorial:ball_8", "showTutorial:remc",
                                                      "showTutorial:ball_9", "showTutorial:rocket",
                                                      "showTutorial:ball_a", "showTutorial:ball_b"}));
    // Cleared so that the check below sees only calls made by the second load.
    scene->calls.clear();
    load(spec, false);
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(BoardModel, ABallWhoseSpriteFileIsMissingStillGrows) {
    LevelSpec spec;
    spec.map = gridRows({"111"});
    spec.balls = gridRows({"k"}); // the fixture root has no sprite file for 'k'
    Board& b = load(spec);
    // Growth must not wait for an animation that was never loaded, or the board would not become
    // idle.
    EXPECT_TRUE(b.idle());
    EXPECT_EQ(ballAt(0, 0), 'k');
}
