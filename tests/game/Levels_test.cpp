// The game's levels: the level list, the files it names and the challenge; every listed level is
// checked for plates a line can reach, won by a recorded game in the runner and by the bot from most
// seeds. A change of the rules that makes a level unwinnable, a board on which a plate can never be
// cleared, or a level file that names something that does not exist, fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "rules/LevelFile.h"
#include "support/TestSupport.h"

namespace {

const std::string kData = QM_DATA_DIR;
const std::string kWins = std::string(QM_LEVEL_FIXTURES) + "/wins";

// The levels of the list, in play order (read once, so every listed level gets its own tests).
std::vector<std::string> listedLevels() {
    std::vector<std::string> names;
    if (const PlistArrayRef list = PropertyList::readArray(kData + "/levelset.xml")) {
        for (const PlistValue& entry : *list) {
            names.push_back(entry.stringValue());
        }
    }
    return names;
}
const std::vector<std::string> kPuzzleLevels = listedLevels();

// The first chapter teaches the game: every player who follows its idea wins it.
constexpr std::size_t kTeachingLevels = 10;

std::string levelPath(const std::string& name) {
    return kData + "/levels/" + name + ".plist.xml";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs quillmoor-sim in the fixture game root with the arguments and `script` on its standard input;
// its standard output, line by line.
std::vector<std::string> runSim(const std::string& args, const std::string& script) {
    TempDir dir;
    const std::string input = dir.file("input.txt");
    std::ofstream(input) << script;
    const std::string command = std::string("cd '") + QM_GAME_ROOT + "' && '" + QM_SIM + "' " + args +
                                " < '" + input + "' 2>/dev/null";
    std::vector<std::string> lines;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return lines;
    }
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return lines;
}

// The raw JSON text of a key's value in a flat object line ("" when absent).
std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + marker.size();
    std::size_t end = start;
    if (line[start] == '"') {
        end = line.find('"', start + 1) + 1;
    } else if (line[start] == '[') {
        end = line.find(']', start) + 1;
    } else {
        while (end < line.size() && line[end] != ',' && line[end] != '}') {
            ++end;
        }
    }
    return line.substr(start, end - start);
}

std::u16string mapOf(const PlistDictionaryRef& level) {
    const PlistDictionaryRef& options = level->get("options").asDictionary();
    return options ? LevelFile::gridString(options->get("map")) : std::u16string();
}

std::int32_t platesOf(const PlistDictionaryRef& level) {
    std::int32_t plates = 0;
    for (char16_t c : mapOf(level)) {
        plates += c == u'2' ? 1 : c == u'3' ? 2 : 0;
    }
    return plates;
}

} // namespace

TEST(Levels, TheListNamesSixtyLevelsInOrder) {
    const PlistArrayRef list = PropertyList::readArray(kData + "/levelset.xml");
    ASSERT_TRUE(list) << "data/levelset.xml is a property list with an array at its root";
    std::vector<std::string> expected;
    for (int n = 2; n <= 61; ++n) {
        expected.push_back(KSFormat("%02d", n));
    }
    EXPECT_EQ(kPuzzleLevels, expected) << "the first level is \"02\", which the game screen introduces; the "
                                          "map has sixty stops";
}

TEST(Levels, EveryLevelFileNamesWhatExists) {
    std::vector<std::string> all = kPuzzleLevels;
    all.push_back("classic");
    for (const std::string& name : all) {
        const PlistDictionaryRef level = LevelFile::read(levelPath(name));
        ASSERT_TRUE(level) << name;
        const PlistDictionaryRef& options = level->get("options").asDictionary();
        ASSERT_TRUE(options) << name;
        const std::string background = options->get("background").stringValue();
        EXPECT_TRUE(KSFileExists(kData + "/partials/backgrounds/" + background))
            << name << ": " << background;
        if (name == "classic") {
            EXPECT_EQ(platesOf(level), 0) << "the challenge is endless";
            EXPECT_EQ(LevelFile::floatValue(options->get("gold_time")), 0.0f);
        } else {
            EXPECT_GT(platesOf(level), 0) << name << " is a puzzle level";
            EXPECT_GT(LevelFile::floatValue(options->get("gold_time")), 0.0f) << name;
        }
        // Every special ball a level places or generates has its tutorial.
        std::set<char16_t> types;
        for (char16_t c : LevelFile::gridString(options->get("preplaced_balls"))) {
            types.insert(c);
        }
        if (const PlistDictionaryRef& probs = level->get("probs").asDictionary()) {
            for (const auto& [key, value] : *probs) {
                types.insert(LevelFile::firstChar(key));
            }
        }
        for (char16_t type : types) {
            if (type <= u'7') {
                continue;
            }
            const std::string tutorial = type >= u'c' && type <= u'g'   ? "remc"
                                         : type >= u'h' && type <= u'k' ? "rocket"
                                                                        : "ball_" + LevelFile::utf8(type);
            EXPECT_TRUE(KSFileExists(kData + "/partials/tutorial/" + tutorial + ".xml"))
                << name << ": " << tutorial;
        }
    }
}

namespace {

// The cells of a level and what lies on them at the start, as the board reads its grid strings.
struct Layout {
    explicit Layout(const PlistDictionaryRef& level) {
        const PlistDictionaryRef& options = level->get("options").asDictionary();
        map = LevelFile::gridString(options->get("map"));
        balls = LevelFile::gridString(options->get("preplaced_balls"));
        locks = LevelFile::gridString(options->get("locks"));
    }
    bool cell(int x, int y) const {
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && LevelFile::gridChar(map, index(x, y)) != u'0';
    }
    int plates(int x, int y) const {
        const char16_t m = LevelFile::gridChar(map, index(x, y));
        return m == u'2' ? 1 : m == u'3' ? 2 : 0;
    }
    bool ball(int x, int y) const { return LevelFile::gridChar(balls, index(x, y)) != u'0'; }
    // Whether some line of three cells (across, down or on a slant) passes through (x, y).
    bool onALineOfThree(int x, int y) const {
        static constexpr int kDirections[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& d : kDirections) {
            for (int first = -2; first <= 0; ++first) {
                bool all = true;
                for (int k = first; k < first + 3; ++k) {
                    all = all && cell(x + k * d[0], y + k * d[1]);
                }
                if (all) {
                    return true;
                }
            }
        }
        return false;
    }
    // Cells joined by paths through cells to a cell that is free at the start: where a moved ball can go
    // once the balls in between have been cleared.
    std::set<int> reachable() const {
        std::set<int> seen;
        std::vector<int> pending;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (cell(x, y) && !ball(x, y)) {
                    seen.insert(static_cast<int>(index(x, y)));
                    pending.push_back(static_cast<int>(index(x, y)));
                }
            }
        }
        while (!pending.empty()) {
            const int i = pending.back();
            pending.pop_back();
            static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : kSteps) {
                const int nx = i % kWidth + step[0];
                const int ny = i / kWidth + step[1];
                if (cell(nx, ny) && seen.insert(static_cast<int>(index(nx, ny))).second) {
                    pending.push_back(static_cast<int>(index(nx, ny)));
                }
            }
        }
        return seen;
    }
    static std::size_t index(int x, int y) { return static_cast<std::size_t>(y * kWidth + x); }

    static constexpr int kWidth = 17;
    static constexpr int kHeight = 9;
    std::u16string map, balls, locks;
};

} // namespace

TEST(Levels, EveryPlateOfEveryLevelCanBeReachedAndClearedByALine) {
    std::map<std::u16string, std::string> boards;
    for (const std::string& name : kPuzzleLevels) {
        SCOPED_TRACE("level " + name);
        const PlistDictionaryRef level = LevelFile::read(levelPath(name));
        ASSERT_TRUE(level);
        const Layout layout(level);
        const std::set<int> reachable = layout.reachable();
        int plated = 0;
        for (int y = 0; y < Layout::kHeight; ++y) {
            for (int x = 0; x < Layout::kWidth; ++x) {
                if (!layout.cell(x, y) || layout.plates(x, y) == 0) {
                    continue;
                }
                ++plated;
                EXPECT_TRUE(layout.onALineOfThree(x, y))
                    << "no line of three passes the plate at " << x << ", " << y;
                EXPECT_TRUE(reachable.count(static_cast<int>(Layout::index(x, y))))
                    << "no path from a free cell reaches the plate at " << x << ", " << y;
            }
        }
        EXPECT_GT(plated, 0) << "a puzzle level has plates";
        // Each level is a board of its own: cells, plates, balls and locks together.
        const std::u16string board = layout.map + u"|" + layout.balls + u"|" + layout.locks;
        const auto [twin, fresh] = boards.emplace(board, name);
        EXPECT_TRUE(fresh) << "the same board as level " << twin->second;
    }
}

class LevelWin : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelWin, TheRecordedGameWinsIt) {
    const std::string name = GetParam();
    std::string script = readFile(kWins + "/" + name + ".moves");
    ASSERT_FALSE(script.empty()) << "a recorded game for level " << name;
    // A game recorded from another seed than 0 says so on its first line: "# seed K".
    std::string seed = "0";
    if (script.rfind("# seed ", 0) == 0) {
        const std::size_t end = script.find('\n');
        seed = script.substr(7, end - 7);
        script.erase(0, end + 1);
    }
    const std::vector<std::string> out = runSim("--seed " + seed + " '" + levelPath(name) + "'", script);
    const std::size_t moves = static_cast<std::size_t>(std::count(script.begin(), script.end(), '\n'));
    ASSERT_EQ(out.size(), moves + 1) << "the start line and one line a move";
    EXPECT_EQ(field(out[0], "endless"), "false");
    for (std::size_t i = 1; i < out.size(); ++i) {
        ASSERT_EQ(field(out[i], "rejected"), "false") << "move " << i << " of level " << name;
        ASSERT_EQ(field(out[i], "lost"), "false") << "move " << i << " of level " << name;
        EXPECT_EQ(field(out[i], "won"), i + 1 == out.size() ? "true" : "false") << "move " << i;
    }
    // When this fails after a change of the rules, and the bot still wins the level below, record a
    // new game: quillmoor-sim --bot 1 --record tests/fixtures/levels/wins/NAME.moves
    // data/levels/NAME.plist.xml
}

TEST_P(LevelWin, TheBotWinsItOftenEnough) {
    // The teaching levels are won from nine seeds in ten; every later level stays fair: the bot, which
    // plays well but never plans ahead, wins at least one game in five.
    const std::string name = GetParam();
    const std::size_t position = static_cast<std::size_t>(
        std::find(kPuzzleLevels.begin(), kPuzzleLevels.end(), name) - kPuzzleLevels.begin());
    const std::vector<std::string> out = runSim("--bot 20 '" + levelPath(name) + "'", "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(field(out[0], "games"), "20");
    EXPECT_GE(std::stoi(field(out[0], "wins")), position < kTeachingLevels ? 18 : 4) << out[0];
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWin, ::testing::ValuesIn(kPuzzleLevels));

TEST(Levels, TheChallengeEndsOnlyWhenTheBoardIsFull) {
    const std::vector<std::string> out = runSim("--bot 1 '" + levelPath("classic") + "'", "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(field(out[0], "endless"), "true");
    EXPECT_EQ(field(out[0], "ends"), "\"L\"") << "bad balls silt the board up even for the bot";
    EXPECT_EQ(field(out[0], "plates_left"), "[0]");
}
