// Whole levels played through the real game as a player plays them: the driver starts a level as the
// menu will, and each move is chosen from the board the game shows and made with two real clicks.
// Screenshots of the game screen go to the build's "shots" folder.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>

#include "BoardView.h"
#include "DriveSession.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {

// The driver gets this path in its "shot" commands and expectPicture() loads from the same one, so
// a name given to expectPicture() must match the one the test took its picture under.
std::string shot(const std::string& name) {
    return std::string(QM_SHOTS_DIR) + "/" + name + ".png";
}

// A player "pat" with nothing done yet, so that progress is kept.
void writePlayer(const TempDir& home) {
    // The folder must be there before the file is written into it. An ASSERT in this void helper
    // ends just the helper: the calling test is marked failed but runs on.
    KSCreateDirectories(home.file("Quillmoor"));
    ASSERT_EQ(KSWriteFileAtomically(
                  home.file("Quillmoor/users.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                  "<key>users</key><array><dict><key>name</key><string>pat</string></dict></array>\n"
                  "<key>selected_user_name</key><string>pat</string>\n</dict>\n</plist>\n"),
              "");
}

// Joins the driver and the board for the tests' loop: settle() returns a view, the test picks a
// move from it, play() clicks it, and settle() must run again, because a view is a snapshot that
// does not follow the game. The DriveSession is held by reference and has to outlive the player.
class Player {
public:
    explicit Player(DriveSession& drive) : drive(drive) {}

    // Runs the game until the board has settled and returns what it shows.
    BoardView settle() {
        // The board is asked before each wait, so one that is already idle costs no game time. The
        // limit is 600 rounds of "wait 0.1", 60 in all, after which the test is marked failed
        // instead of hanging.
        for (int i = 0; i < 600; ++i) {
            const std::string line = drive.ask("board");
            std::optional<BoardView> view = BoardView::parse(line);
            if (!view) {
                ADD_FAILURE() << "not a board: " << line;
                return {};
            }
            if (view->idle) {
                return *view;
            }
            drive.send("wait 0.1");
        }
        ADD_FAILURE() << "the board never settles";
        return {};
    }

    // The popup file on screen, without quotes; empty for none.
    std::string popup() {
        const std::string value = field(drive.ask("scene"), "popup");
        // The value still carries its JSON quotes, which the substr cuts off. The size check comes
        // first because size() - 2 is unsigned and would wrap round to a huge count for a shorter
        // value.
        return value == "null" || value.size() < 2 ? std::string() : value.substr(1, value.size() - 2);
    }

    // Closes a tutorial on screen after a screenshot of it ("game_tutorial_NAME"); true when there was one.
    bool closeTutorial() {
        const std::string prefix = "data/partials/tutorial/";
        const std::string file = popup();
        // rfind() from position 0 can match just at the start, so this asks whether the file lies
        // in the tutorial folder. Any other popup, or none, is left alone.
        if (file.rfind(prefix, 0) != 0) {
            return false;
        }
        // The last 4 characters are ".xml". For "data/partials/tutorial/basics.xml" that is 33 -
        // 23 - 4 = 6 characters after the prefix: "basics".
        const std::string name = file.substr(prefix.size(), file.size() - prefix.size() - 4);
        tutorials.push_back(name);
        drive.send("wait 0.6"); // the card has come in and been read
        drive.ask("shot " + shot("game_tutorial_" + name));
        drive.send("click @tutorial_close");
        drive.send("wait 0.8");
        return true;
    }

    // Sends the clicks without checking that the game took the move. The count therefore means
    // moves tried, which is what bounds the loops in the tests.
    void play(const BoardView& view, const BoardView::Move& move) {
        drive.send("click " + view.point(move.from));
        drive.send("click " + view.point(move.to));
        ++moves;
    }

    DriveSession& drive;
    std::vector<std::string> tutorials;
    int moves = 0;
};

// Loads the file back to show that it is a readable picture 1024 wide. The ASSERT keeps a null
// surface from being read and leaves just this function, so a loop over several names still checks
// the rest.
void expectPicture(const std::string& name) {
    SDL_Surface* picture = IMG_Load(shot(name).c_str());
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->w, 1024) << name;
    SDL_FreeSurface(picture);
}

} // namespace

TEST(Play, TheFirstLevelIsWonThroughRealClicks) {
    TempDir home;
    writePlayer(home);
    KSCreateDirectories(QM_SHOTS_DIR);
    DriveSession drive(QM_STAGE_DIR, home.path());
    Player player(drive);
    // field() gives the raw JSON text, so an expected string needs its own quotes inside the
    // literal.
    ASSERT_EQ(field(drive.ask("level 02"), "class"), "\"GameScene\"");
    EXPECT_EQ(field(drive.ask("get @level_name"), "text"), "\"1\"") << "the first level of the list";
    drive.send("wait 0.017"); // the first frame: the screen as a level starts
    drive.ask("shot " + shot("game_start"));
    drive.send("wait 0.8");
    EXPECT_EQ(player.popup(), "data/partials/tutorial/basics.xml")
        << "the first tutorial comes with the first frame";
    EXPECT_TRUE(player.closeTutorial());

    BoardView view = player.settle();
    const int plates_at_start = view.plateCount();
    EXPECT_GT(plates_at_start, 0);
    // The move limit ends a game that is never decided; the ASSERT on view.won after the loop then
    // fails with the number of moves.
    while (!view.won && !view.lost && player.moves < 80) {
        // A card may come up after a move, and it has to be gone before the next clicks are meant
        // for the board. No move was made, so the same view still serves after the continue.
        if (player.closeTutorial()) {
            continue;
        }
        // This runs once, since each pass that gets here goes on to play a move. The level has to
        // last longer than two moves for "game_mid" and "game_pause" to be taken.
        if (player.moves == 2) {
            drive.ask("shot " + shot("game_mid"));
            drive.send("key escape");
            drive.send("wait 0.6");
            EXPECT_EQ(player.popup(), "data/partials/game/pause.xml");
            drive.ask("shot " + shot("game_pause"));
            drive.send("click @continue_button");
            drive.send("wait 0.6");
            EXPECT_EQ(player.popup(), "") << "continue closes the pause popup";
        }
        std::optional<BoardView::Move> move = view.bestMove();
        ASSERT_TRUE(move) << "no move on a board that is neither won nor lost";
        player.play(view, *move);
        view = player.settle();
    }
    ASSERT_TRUE(view.won) << "after " << player.moves << " moves";
    drive.send("wait 1.2");
    EXPECT_EQ(player.popup(), "data/partials/game/win.xml");
    drive.ask("shot " + shot("game_win"));
    const std::string user = drive.ask("user");
    // The match stops before the value, because the time depends on how the game went.
    EXPECT_NE(user.find("\"best_times\": {\"data/levels/02.plist.xml\": "), std::string::npos) << user;
    EXPECT_NE(user.find("\"tokens\": "), std::string::npos) << user;
    EXPECT_NE(user.find("\"last_level\": 1"), std::string::npos) << "the second level opens: " << user;

    drive.send("click @win_close");
    drive.send("wait 1");
    EXPECT_EQ(drive.ask("board"), "null") << "the closed win popup leaves the level";
    EXPECT_EQ(drive.finish(), 0);
    for (const char* name : {"game_start", "game_tutorial_basics", "game_mid", "game_pause", "game_win"}) {
        expectPicture(name);
    }
}

TEST(Play, TheChallengeIsLostWhenTheBoardFillsUp) {
    TempDir home;
    writePlayer(home);
    KSCreateDirectories(QM_SHOTS_DIR);
    DriveSession drive(QM_STAGE_DIR, home.path());
    Player player(drive);
    ASSERT_EQ(field(drive.ask("level classic"), "class"), "\"GameScene\"");
    drive.send("wait 0.8");
    player.closeTutorial();

    BoardView view = player.settle();
    ASSERT_EQ(view.plateCount(), 0) << "the challenge has no plates";
    while (!view.lost && player.moves < 300) {
        if (player.closeTutorial()) {
            continue;
        }
        if (player.moves == 6) {
            drive.ask("shot " + shot("game_challenge"));
        }
        // Moves that make no line fill the board fastest. When there is none, the best move keeps
        // the game going instead of failing the test.
        std::optional<BoardView::Move> move = view.moveWithoutLine();
        if (!move) {
            move = view.bestMove();
        }
        ASSERT_TRUE(move) << "no move on a board that is not lost";
        player.play(view, *move);
        view = player.settle();
    }
    ASSERT_TRUE(view.lost) << "after " << player.moves << " moves";
    EXPECT_FALSE(view.won) << "the challenge is never won";
    drive.send("wait 1.2");
    EXPECT_EQ(player.popup(), "data/partials/game/lose_endless.xml");
    drive.ask("shot " + shot("game_lose_endless"));
    const std::string score = field(drive.ask("board"), "score");
    const std::string user = drive.ask("user");
    // With a score of 0 there may be no best score to find, so nothing is asked of the player's
    // record.
    if (score != "0") {
        EXPECT_NE(user.find("\"best_endless_score\": " + score), std::string::npos) << user;
    }
    EXPECT_EQ(user.find("\"tokens\""), std::string::npos) << "a lost level keeps no money: " << user;

    drive.send("click @lose_endless_retry");
    drive.send("wait 1.2");
    EXPECT_EQ(player.popup(), "");
    view = player.settle();
    EXPECT_FALSE(view.lost) << "closing the loss popup starts the challenge again";
    // The game's own count is back at 0, which shows a new game. player.moves is the test's count
    // and is not reset.
    EXPECT_EQ(field(drive.ask("board"), "moves"), "0");
    EXPECT_EQ(drive.finish(), 0);
    // The special balls that turn up bring their own tutorials; each tutorial comes once.
    ASSERT_GE(player.tutorials.size(), 2u);
    EXPECT_EQ(player.tutorials[0], "basics");
    EXPECT_EQ(player.tutorials[1], "endless");
    std::vector<std::string> sorted = player.tutorials;
    // adjacent_find() sees equal neighbours and nothing else, so a copy is sorted first: basics,
    // endless, basics becomes basics, basics, endless. The original keeps the order checked above.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a tutorial came twice";
    for (const char* name : {"game_challenge", "game_lose_endless", "game_tutorial_endless"}) {
        expectPicture(name);
    }
}

TEST(Play, APuzzleIsLostWhenTheBoardFillsUp) {
    TempDir home;
    writePlayer(home);
    KSCreateDirectories(QM_SHOTS_DIR);
    DriveSession drive(QM_STAGE_DIR, home.path());
    Player player(drive);
    ASSERT_EQ(field(drive.ask("level 04"), "class"), "\"GameScene\"");
    drive.send("wait 0.8");
    player.closeTutorial();
    BoardView view = player.settle();
    while (!view.lost && !view.won && player.moves < 300) {
        if (player.closeTutorial()) {
            continue;
        }
        // Unlike the challenge test there is no fallback to bestMove() here, so a board where each
        // possible move makes a line fails the test.
        std::optional<BoardView::Move> move = view.moveWithoutLine();
        ASSERT_TRUE(move) << "every move makes a line";
        player.play(view, *move);
        view = player.settle();
    }
    ASSERT_TRUE(view.lost) << "after " << player.moves << " moves " << drive.ask("board");
    drive.send("wait 1.2");
    EXPECT_EQ(player.popup(), "data/partials/game/lose.xml");
    drive.ask("shot " + shot("game_lose"));
    EXPECT_EQ(drive.finish(), 0);
    // Comparing whole vectors checks order and number together: a repeated, extra or swapped
    // tutorial fails.
    EXPECT_EQ(player.tutorials, (std::vector<std::string>{"basics", "plates"})) << "each once";
    for (const char* name : {"game_lose", "game_tutorial_plates"}) {
        expectPicture(name);
    }
}
