// The game's levels: the level list, the files it names and the challenge, each level won by a recorded
// game in the runner and by the bot from most seeds. A change of the rules that makes a level
// unwinnable, or a level file that names something that does not exist, fails here.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "game/LevelFile.h"
#include "support/TestSupport.h"

namespace {

const std::string kData = QM_DATA_DIR;
const std::string kWins = std::string(QM_LEVEL_FIXTURES) + "/wins";
const std::vector<std::string> kPuzzleLevels = {"02", "03", "04", "05", "06", "07", "08", "09", "10", "11"};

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

TEST(Levels, TheListNamesTheTenPuzzleLevelsInOrder) {
    const PlistArrayRef list = PropertyList::readArray(kData + "/levelset.xml");
    ASSERT_TRUE(list) << "data/levelset.xml is a property list with an array at its root";
    std::vector<std::string> names;
    for (const PlistValue& entry : *list) {
        names.push_back(entry.stringValue());
    }
    EXPECT_EQ(names, kPuzzleLevels) << "the first level is \"02\", which the game screen introduces";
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

class LevelWin : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelWin, TheRecordedGameWinsIt) {
    const std::string name = GetParam();
    const std::string script = readFile(kWins + "/" + name + ".moves");
    ASSERT_FALSE(script.empty()) << "a recorded game for level " << name;
    const std::vector<std::string> out = runSim("'" + levelPath(name) + "'", script);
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

TEST_P(LevelWin, TheBotWinsItFromNineSeedsInTen) {
    const std::string name = GetParam();
    const std::vector<std::string> out = runSim("--bot 10 '" + levelPath(name) + "'", "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(field(out[0], "games"), "10");
    EXPECT_GE(std::stoi(field(out[0], "wins")), 9) << out[0];
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWin, ::testing::ValuesIn(kPuzzleLevels));

TEST(Levels, TheChallengeEndsOnlyWhenTheBoardIsFull) {
    const std::vector<std::string> out = runSim("--bot 1 '" + levelPath("classic") + "'", "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(field(out[0], "endless"), "true");
    EXPECT_EQ(field(out[0], "ends"), "\"L\"") << "bad balls silt the board up even for the bot";
    EXPECT_EQ(field(out[0], "plates_left"), "[0]");
}
