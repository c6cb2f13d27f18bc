// The level editor through the real program, as a level designer uses it: a level started in development
// mode, F4, edits with real clicks, the bot run in the background, then save and play. The game runs in a
// copy of the staged game root (its data linked, its levels and level list copied, a "devmode" file of
// its own), so the staged levels are never written. Screenshots go to the build's "shots" folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "DevelopmentRoot.h"
#include "DriveSession.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string shot(const std::string& name) {
    return std::string(QM_SHOTS_DIR) + "/" + name + ".png";
}

// The centre of cell (x, y) of the editor's board, whose cells start at (36, 48).
std::string cellPoint(int x, int y) {
    return std::to_string(36 + 56 * x + 28) + " " + std::to_string(48 + 56 * y + 28);
}

} // namespace

TEST(EditorEndToEnd, ALevelIsEditedSavedAndPlayedInDevelopmentMode) {
    TempDir home;
    TempDir root;
    makeDevelopmentRoot(root.path());
    fs::create_directories(QM_SHOTS_DIR);
    const std::string level_file = root.file("data/levels/03.plist.xml");
    const std::string original = KSReadFile(level_file).value_or("");
    ASSERT_FALSE(original.empty());

    DriveSession drive(QM_STAGE_DIR, home.path(), root.path());
    ASSERT_TRUE(drive.running());
    EXPECT_EQ(field(drive.ask("level 03"), "class"), "\"GameScene\"");
    drive.send("wait 1");
    drive.send("key f4");
    EXPECT_EQ(field(drive.ask("scene"), "class"), "\"EditorScene\"")
        << "F4 opens the editor in development mode";
    EXPECT_EQ(field(drive.ask("get @levelname"), "text"), "\"03\"");
    EXPECT_EQ(field(drive.ask("get @levelidx"), "text"), "\"1\"");
    drive.ask("shot " + shot("editor_open"));

    // A new cell at (1, 1), a chameleon placed and locked at (2, 5), a ball placed and removed again at
    // (4, 1), one more new ball after a move without a line, the background before this one.
    drive.send("click " + cellPoint(1, 1));
    drive.send("click @mode_ball_8");
    drive.send("click " + cellPoint(2, 5));
    drive.send("click " + cellPoint(4, 1));
    drive.send("rclick " + cellPoint(4, 1));
    drive.send("click @mode_locks");
    drive.send("click " + cellPoint(2, 5));
    drive.send("click @inc_balls");
    drive.send("click @background_prev");
    drive.send("move " + cellPoint(8, 4));
    drive.send("wait 0.2");
    EXPECT_EQ(field(drive.ask("get @balls_txt"), "text"), "\"3\"");
    EXPECT_EQ(field(drive.ask("get @plates_count"), "text"), "\"11\"") << "the level's 11 single plates";
    EXPECT_EQ(field(drive.ask("get @background_name"), "text"), "\"moor_lake.xml\"");
    drive.ask("shot " + shot("editor_edited"));

    // The bot plays the saved level in the background while the editor goes on drawing frames.
    drive.send("click @bot_button");
    drive.send("wait 0.1");
    drive.ask("shot " + shot("editor_bot_running"));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    std::string status;
    do {
        drive.send("wait 0.1");
        status = field(drive.ask("get @bot_status"), "text");
    } while (status != "\"\"" && std::chrono::steady_clock::now() < limit);
    const std::string report = field(drive.ask("get @bot_report"), "text");
    EXPECT_EQ(report.rfind("\"Bot, 100 games: Won ", 0), 0u) << report << " / " << drive.ask("get @message");
    EXPECT_TRUE(KSFileExists(root.file("data/levels/03.bot.json")));
    drive.ask("shot " + shot("editor_bot_report"));

    drive.send("click @save_and_play");
    drive.send("wait 1.5");
    EXPECT_EQ(field(drive.ask("scene"), "class"), "\"GameScene\"");
    const std::string board = drive.ask("board");
    const std::string plates = field(board, "plates");
    const std::string balls = field(board, "balls");
    ASSERT_EQ(plates.size(), 155u) << board;
    EXPECT_EQ(plates[1 + 1 * 17 + 1], '0') << "the new cell, without a plate";
    EXPECT_EQ(balls[1 + 5 * 17 + 2], '8') << "the chameleon placed in the editor";
    EXPECT_EQ(field(board, "locks")[1 + 5 * 17 + 2], '1') << "and locked";
    EXPECT_NE(balls[1 + 1 * 17 + 4], '8') << "the ball taken away again";
    drive.ask("shot " + shot("editor_play"));
    EXPECT_EQ(drive.finish(), 0);

    PlistDictionaryRef saved = PropertyList::readDictionary(level_file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get("revision").intValue(), 1);
    EXPECT_EQ(saved->get("options").asDictionary()->get("balls").stringValue(), "3");
    EXPECT_EQ(saved->get("options").asDictionary()->get("background").stringValue(), "moor_lake.xml");
    EXPECT_EQ(KSReadFile(std::string(QM_STAGE_DIR) + "/data/levels/03.plist.xml").value_or(""), original)
        << "the staged level is untouched";
    EXPECT_FALSE(fs::exists(fs::path(QM_STAGE_DIR) / "devmode"));
}
