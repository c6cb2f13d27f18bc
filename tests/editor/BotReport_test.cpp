// The bot's report as the editor reads and shows it: the lines below are as `quillmoor-sim --bot`
// writes them for a level that cannot be lost, one that cannot be won, the challenge, and games that
// did not end.

#include "editor/BotReport.h"

#include <gtest/gtest.h>

TEST(BotReport, ReportsOfLevelsThatCannotBeLostOrWonReadAsTheyWereWritten) {
    struct Case {
        const char* line;
        // "stuck" is no key of the report. In the "WLSU" case the line says 2 unfinished, and the
        // S in "ends" moves one of them to stuck: 1 and 1. The last case has no "ends", so its 2
        // stay unfinished.
        std::uint32_t games, wins, losses, stuck, unfinished;
        const char* summary;
    };
    // The summaries pin down the wording and the rounding: 2 of 7 is 28.57 and reads 29 %, a time
    // of 19.71 reads 19.7 s. Plates left are given as the range from least to most, so [4, 1, 12]
    // becomes "1 to 12", and equal values as one number. An endless report shows the median score
    // in their place.
    const Case cases[] = {
        {R"({"level": "data/levels/sure.plist.xml", "games": 5, "first_seed": 0, "endless": false, "wins": 5, )"
         R"("losses": 0, "unfinished": 0, "win_rate": 1, "median_moves": 2, "median_time": 0.4, )"
         R"("median_score": 110, "plates_left": [], "ends": "WWWWW"})",
         5, 5, 0, 0, 0, "Won 5 of 5 (100 %), a win takes 2 moves and 0.4 s"},
        {R"({"level": "lost.plist.xml", "games": 6, "first_seed": 3, "endless": false, "wins": 0, "losses": 6, )"
         R"("unfinished": 0, "win_rate": 0, "median_moves": null, "median_time": null, "median_score": 40, )"
         R"("plates_left": [1, 1, 1, 1, 1, 1], "ends": "LLLLLL"})",
         6, 0, 6, 0, 0, "Won 0 of 6 (0 %) · lost 6 with 1 plate left"},
        {R"({"level": "x", "games": 4, "first_seed": 0, "endless": false, "wins": 1, "losses": 1, "unfinished": 2, )"
         R"("win_rate": 0.25, "median_moves": 37.5, "median_time": 19.71, "median_score": 900, )"
         R"("plates_left": [9], "ends": "WLSU"})",
         4, 1, 1, 1, 1,
         "Won 1 of 4 (25 %), a win takes 37.5 moves and 19.7 s · lost 1 with 9 plates left · 1 stuck · 1 "
         "unfinished"},
        {R"({"level": "classic", "games": 3, "first_seed": 0, "endless": true, "wins": 0, "losses": 3, )"
         R"("unfinished": 0, "win_rate": 0, "median_moves": null, "median_time": null, "median_score": 22300, )"
         R"("plates_left": [0, 0, 0], "ends": "LLL"})",
         3, 0, 3, 0, 0, "Won 0 of 3 (0 %) · lost 3, median score 22300"},
        {R"({"games": 7, "wins": 2, "losses": 3, "plates_left": [4, 1, 12], "unfinished": 2})", 7, 2, 3, 0, 2,
         "Won 2 of 7 (29 %) · lost 3 with 1 to 12 plates left · 2 unfinished"},
    };
    for (const Case& c : cases) {
        const std::optional<BotReport> report = BotReport::parse(c.line);
        // Must stop the test here, since the checks below read through the optional.
        ASSERT_TRUE(report) << c.line;
        EXPECT_EQ(report->games, c.games) << c.line;
        EXPECT_EQ(report->wins, c.wins) << c.line;
        EXPECT_EQ(report->losses, c.losses) << c.line;
        EXPECT_EQ(report->stuck, c.stuck) << c.line;
        EXPECT_EQ(report->unfinished, c.unfinished) << c.line;
        EXPECT_EQ(report->summary(), c.summary);
    }
}

TEST(BotReport, TextThatIsNoReportIsRefused) {
    // Covers empty text, a missing "wins", a number given as a string and broken JSON. The last
    // line would be a good report but for the words after its closing brace.
    for (const char* line : {"", "{}", "[1, 2]", "{\"games\": 3}", "{\"games\": 3, \"wins\": }",
                             "{\"games\": \"3\", \"wins\": 1}", "{\"games\": 3, \"wins\": 1", "not json",
                             "{\"games\": 3, \"wins\": 1} trailing"}) {
        EXPECT_FALSE(BotReport::parse(line)) << line;
    }
}

TEST(BotReport, TheReportLiesBesideTheLevelFile) {
    // The ending ".plist.xml" gives way to ".bot.json".
    EXPECT_EQ(BotReport::pathFor("data/levels/02.plist.xml"), "data/levels/02.bot.json");
    // Without that ending the whole file name is kept and the new ending is added to it.
    EXPECT_EQ(BotReport::pathFor("/tmp/x/level.xml"), "/tmp/x/level.xml.bot.json");
    // Here the ending is the whole name. Cutting it would leave nothing of the name, so it is kept
    // as well.
    EXPECT_EQ(BotReport::pathFor(".plist.xml"), ".plist.xml.bot.json");
}
