// The same games played twice: on the rules alone (`quillmoor-sim --fast`, the bot) and on the board on
// screen, frame by frame (`quillmoor-sim`). Every reply must be the same, state line by state line: the
// rules alone keep the board's timing and order of random draws exactly.

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "BotRun.h"
#include "FastRunner.h"
#include "SimFixture.h"
#include "core/KSFile.h"
#include "core/KSLog.h"

namespace {

const std::string kLevelsDir = QM_LEVELS_DIR;
const std::string kFixtures = QM_LEVEL_FIXTURES;

// Every level of the game (every level file of the game's folder: the puzzle levels and the challenge)
// and the runner's own test levels.
std::vector<std::string> allLevels() {
    std::vector<std::string> levels;
    for (const auto& entry : std::filesystem::directory_iterator(kLevelsDir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 10 && name.compare(name.size() - 10, 10, ".plist.xml") == 0) {
            levels.push_back(entry.path().string());
        }
    }
    std::sort(levels.begin(), levels.end());
    for (const char* name : {"bot_no_win", "bot_sure_win", "sim_lines", "sim_plates", "sim_random"}) {
        levels.push_back(kFixtures + "/" + name + ".plist.xml");
    }
    return levels;
}

// The bot's games a level gets: about 200 games in all, however many levels there are, and at least
// three a level.
std::uint32_t botSeedsPerLevel() {
    static const std::uint32_t seeds = std::max<std::uint32_t>(
        3, 200 / static_cast<std::uint32_t>(std::max<std::size_t>(1, allLevels().size())));
    return seeds;
}

// The bot's game of a level from a seed, at most `moves` moves, with a hint asked for now and then.
Game botGame(const std::string& level, std::uint32_t seed, std::uint32_t moves) {
    const BotGame played = BotRun::playGame(level, seed, moves);
    Game game{level, seed, {}};
    for (std::size_t i = 0; i < played.script.size(); ++i) {
        const BotMove& m = played.script[i];
        if (i % 7 == 3) {
            game.script += "hint\n";
        }
        game.script += KSFormat("move %i %i %i %i\n", m.x1, m.y1, m.x2, m.y2);
    }
    return game;
}

// A game of moves chosen at random: a grown ball to any cell of the board (refused where it cannot go),
// now and then a position without a ball or outside the board.
Game randomGame(const std::string& level, std::uint32_t seed, int moves) {
    std::ostringstream silent;
    FastRunner runner(silent);
    runner.load(level, seed);
    TestRandom random(seed * 7919u + 17u);
    Game game{level, seed, {}};
    const BoardRules& rules = runner.rules();
    for (int i = 0; i < moves && rules.levelEnd() == BoardRules::LevelEnd::None; ++i) {
        std::vector<std::int32_t> balls;
        for (std::int32_t c = 0; c < rules.area(); ++c) {
            if (rules.cell(c).exists && rules.cell(c).ball != 0) {
                balls.push_back(c);
            }
        }
        int x1 = static_cast<int>(random.below(19)) - 1;
        int y1 = static_cast<int>(random.below(11)) - 1;
        if (!balls.empty() && random.below(8) != 0) {
            const std::int32_t from = balls[random.below(static_cast<std::uint32_t>(balls.size()))];
            x1 = rules.xOf(from);
            y1 = rules.yOf(from);
        }
        const int x2 = static_cast<int>(random.below(17));
        const int y2 = static_cast<int>(random.below(9));
        game.script += KSFormat("move %i %i %i %i\n", x1, y1, x2, y2);
        runner.play(x1, y1, x2, y2);
        if (i % 9 == 4) {
            game.script += "state\n";
        }
    }
    return game;
}

// The raw JSON text of a key's value in a state line.
std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + marker.size();
    const std::size_t end =
        line[start] == '"' ? line.find('"', start + 1) + 1 : line.find_first_of(",}", start);
    return line.substr(start, end - start);
}

// What the games went through, read from their state lines: the rules a difference would hide in.
struct Seen {
    int lines = 0;
    bool cascade_of_two = false;
    bool lock_opened = false;
    bool second_plate_lifted = false;
    bool special_gone = false;
    bool chameleon = false;
    bool refused = false;

    void between(const std::string& before, const std::string& after) {
        ++lines;
        const std::string locks_before = field(before, "locks");
        const std::string locks_after = field(after, "locks");
        const std::string plates_before = field(before, "plates");
        const std::string plates_after = field(after, "plates");
        if (locks_before.size() == locks_after.size()) {
            lock_opened = lock_opened || std::count(locks_after.begin(), locks_after.end(), '1') <
                                             std::count(locks_before.begin(), locks_before.end(), '1');
        }
        for (std::size_t i = 0; i < plates_before.size() && i < plates_after.size(); ++i) {
            second_plate_lifted = second_plate_lifted || (plates_before[i] == '2' && plates_after[i] == '1');
        }
        const auto specials = [](const std::string& balls) {
            return std::count_if(balls.begin(), balls.end(),
                                 [](char c) { return c == '9' || (c >= 'b' && c <= 'k'); });
        };
        special_gone = special_gone || specials(field(after, "balls")) < specials(field(before, "balls"));
        const std::string balls = field(after, "balls");
        chameleon = chameleon || balls.find('8') != std::string::npos;
        cascade_of_two = cascade_of_two || field(after, "cascade") >= "2";
        refused = refused || field(after, "rejected") == "true";
    }
};

// Plays the games both ways and compares every reply; what the games went through into `seen`.
void expectSameBothWays(const std::vector<Game>& games, Seen& seen) {
    for (const Game& game : games) {
        SCOPED_TRACE(game.level + " seed " + std::to_string(game.seed));
        const std::vector<std::string> fast = SimTest::playFast(game);
        const std::vector<std::string> frames = SimTest::playFrameByFrame(game);
        ASSERT_EQ(fast.size(), frames.size());
        ASSERT_FALSE(fast.empty());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            ASSERT_EQ(fast[i], frames[i]) << "reply " << i;
        }
        std::string before = fast[0];
        for (std::size_t i = 1; i < fast.size(); ++i) {
            if (fast[i].rfind("{\"balls\"", 0) == 0) {
                seen.between(before, fast[i]);
                before = fast[i];
            }
        }
    }
}

} // namespace

using SameGame = SimTest;

// The bot's games of one level (see botSeedsPerLevel), at most 40 moves each (the challenge would go on
// for hundreds).
class SameBotGames : public SimTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(SameBotGames, GiveTheSameStateLinesBothWays) {
    std::vector<Game> games;
    for (std::uint32_t seed = 0; seed < botSeedsPerLevel(); ++seed) {
        games.push_back(botGame(GetParam(), seed, 40));
    }
    Seen seen;
    expectSameBothWays(games, seen);
    EXPECT_GE(seen.lines, static_cast<int>(botSeedsPerLevel())) << "a move at least in each game";
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SameBotGames, ::testing::ValuesIn(allLevels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             const std::string& path = info.param;
                             const std::size_t slash = path.find_last_of('/') + 1;
                             return "Level_" + path.substr(slash, path.find('.', slash) - slash);
                         });

TEST_F(SameGame, TheBotsGamesGoThroughCascadesLocksDoublePlatesAndSpecialBalls) {
    // What the games of `SameBotGames` go through, from the rules alone.
    Seen seen;
    for (const std::string& level : allLevels()) {
        for (std::uint32_t seed = 0; seed < botSeedsPerLevel(); ++seed) {
            const std::vector<std::string> lines = playFast(botGame(level, seed, 40));
            for (std::size_t i = 1; i < lines.size(); ++i) {
                seen.between(lines[i - 1], lines[i]);
            }
        }
    }
    EXPECT_GT(seen.lines, 4000);
    EXPECT_TRUE(seen.cascade_of_two) << "cascades";
    EXPECT_TRUE(seen.lock_opened) << "locks";
    EXPECT_TRUE(seen.second_plate_lifted) << "double plates";
    EXPECT_TRUE(seen.special_gone) << "special balls";
    EXPECT_TRUE(seen.chameleon) << "chameleons";
}

TEST_F(SameGame, RandomMovesAndRefusalsGiveTheSameStateLinesBothWays) {
    // The levels with special balls, locks and double plates, and the challenge: eight games each.
    std::vector<Game> games;
    for (const char* name : {"05", "06", "07", "08", "09", "10", "11", "classic"}) {
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            games.push_back(randomGame(kLevelsDir + "/" + name + ".plist.xml", seed, 40));
        }
    }
    Seen seen;
    expectSameBothWays(games, seen);
    EXPECT_TRUE(seen.refused) << "refused moves";
    EXPECT_TRUE(seen.special_gone) << "special balls";
}

TEST_F(SameGame, TheRecordedWinsReplayTheSameBothWays) {
    std::vector<Game> games;
    for (const char* name : {"02", "03", "04", "05", "06", "07", "08", "09", "10", "11"}) {
        std::ostringstream script;
        script << KSReadFile(kFixtures + "/wins/" + name + ".moves").value_or("");
        games.push_back({kLevelsDir + "/" + name + ".plist.xml", 0, script.str()});
        ASSERT_FALSE(games.back().script.empty()) << name;
    }
    Seen seen;
    expectSameBothWays(games, seen);
    const std::vector<std::string> last = playFast(games.back());
    EXPECT_EQ(field(last.back(), "won"), "true");
}
