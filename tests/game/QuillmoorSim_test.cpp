// The headless runner, run as a program: recorded command scripts on small level files.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace {

const std::string kLevels = QM_LEVEL_FIXTURES;

// Runs quillmoor-sim in the fixture game root with `script` on its standard input; its output lines.
std::vector<std::string> runSim(const std::string& level, const std::string& script, int* exit_code = nullptr,
                                const std::string& environment = "") {
    TempDir dir;
    const std::string input = dir.file("input.txt");
    std::ofstream(input) << script;
    const std::string command = std::string("cd '") + QM_GAME_ROOT + "' && " + environment + " '" + QM_SIM +
                                "' '" + level + "' < '" + input + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<std::string> lines;
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return lines;
    }
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    const int status = ::pclose(pipe);
    if (exit_code != nullptr) {
        *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return lines;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The raw JSON text of a key's value in a flat object line ("" when absent).
std::string field(const std::string& line, const std::string& key) {
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    std::size_t start = at + marker.size();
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

// The 17 characters of a row of a grid field.
std::string row(const std::string& line, const std::string& key, int y) {
    const std::string value = field(line, key);
    return value.size() == 155 ? value.substr(1 + static_cast<std::size_t>(y) * 17, 17) : "(bad " + key + ")";
}

int count(const std::string& grid_field, char c) {
    return static_cast<int>(std::count(grid_field.begin() + 1, grid_field.end() - 1, c));
}

} // namespace

TEST(QuillmoorSim, ALinesScriptAnswersEveryCommand) {
    const std::vector<std::string> out =
        runSim(kLevels + "/sim_lines.plist.xml", readFile(kLevels + "/sim_lines.moves"));
    ASSERT_EQ(out.size(), 16u) << "a start line and one line per command up to quit";
    const std::string& start = out[0];
    EXPECT_EQ(row(start, "balls", 0), "11000000000000000");
    EXPECT_EQ(row(start, "plates", 0), "000000-----------");
    EXPECT_EQ(row(start, "plates", 4), "-----------------");
    EXPECT_EQ(row(start, "locks", 2), "10000000000000000");
    EXPECT_EQ(field(start, "endless"), "true");
    EXPECT_EQ(field(start, "rejected"), "") << "only move replies say whether they were rejected";
    EXPECT_EQ(out[1], start) << "state";

    for (int i : {2, 3, 4, 5}) { // locked ball, no ball, occupied target, the same cell
        EXPECT_EQ(field(out[static_cast<std::size_t>(i)], "rejected"), "true") << i;
        EXPECT_EQ(field(out[static_cast<std::size_t>(i)], "balls"), field(start, "balls")) << i;
        EXPECT_EQ(field(out[static_cast<std::size_t>(i)], "moves"), "0") << i;
    }
    EXPECT_EQ(out[6], "{\"hint\": [0, 0, 3, 2, 3]}") << "(0,0) comes first and completes (1,0) (2,1) (3,2)";

    const std::string& line = out[7];
    EXPECT_EQ(field(line, "rejected"), "false");
    EXPECT_EQ(row(line, "balls", 0), std::string(17, '0'));
    EXPECT_EQ(row(line, "balls", 1), std::string(17, '0'));
    EXPECT_EQ(field(line, "score"), "30");
    EXPECT_EQ(field(line, "cascade"), "1");
    EXPECT_EQ(field(line, "moves"), "1");
    EXPECT_EQ(field(line, "turn"), "0");

    EXPECT_EQ(field(out[8], "rejected"), "false");
    EXPECT_EQ(row(out[8], "balls", 0), "40000000000000000");
    EXPECT_EQ(field(out[8], "cascade"), "0");
    EXPECT_EQ(field(out[9], "rejected"), "true") << "outside the board";
    for (int i = 10; i <= 14; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)].rfind("{\"error\": \"", 0), 0u)
            << out[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(out[15], "{\"hint\": null}");
}

TEST(QuillmoorSim, AWinIsReportedAndTheBoardThenRefusesMoves) {
    const std::vector<std::string> out =
        runSim(kLevels + "/sim_plates.plist.xml", "move 2 1 2 0\nmove 0 1 4 1\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(field(out[0], "endless"), "false");
    EXPECT_EQ(field(out[0], "won"), "false");
    EXPECT_EQ(row(out[0], "plates", 0), "00100------------");
    EXPECT_EQ(field(out[1], "won"), "true");
    EXPECT_EQ(field(out[1], "lost"), "false");
    EXPECT_EQ(row(out[1], "plates", 0), "00000------------");
    EXPECT_EQ(field(out[1], "score"), "40");
    EXPECT_EQ(field(out[1], "level_money"), "1");
    EXPECT_EQ(field(out[1], "money"), "6") << "the plate and five whole tens of the 60 s gold time";
    EXPECT_EQ(field(out[2], "rejected"), "true");
}

TEST(QuillmoorSim, RandomGameIsDeterministicAndConsistent) {
    // A bot's script: hint moves where there are any, otherwise moves that may be refused.
    std::string script;
    for (int i = 0; i < 40; ++i) {
        script += "hint\n";
        script += "move " + std::to_string(i % 10) + " " + std::to_string((i / 10) % 6) + " " +
                  std::to_string((i * 7 + 3) % 10) + " " + std::to_string((i * 5 + 1) % 6) + "\n";
    }
    const std::vector<std::string> first = runSim(kLevels + "/sim_random.plist.xml", script);
    const std::vector<std::string> second = runSim(kLevels + "/sim_random.plist.xml", script);
    const std::vector<std::string> unrendered =
        runSim(kLevels + "/sim_random.plist.xml", script, nullptr, "QUILLMOOR_SIM_RENDER=none");
    ASSERT_EQ(first.size(), 81u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, unrendered) << "the same game without a renderer";

    EXPECT_EQ(field(first[0], "turn"), "1");
    EXPECT_EQ(count(field(first[0], "balls"), '0') + 6, 153) << "six initial balls, grown";
    EXPECT_EQ(count(field(first[0], "next"), '0'), 153);
    int accepted = 0;
    int previous_moves = 0;
    for (std::size_t i = 2; i < first.size(); i += 2) {
        const std::string& line = first[i];
        ASSERT_NE(field(line, "rejected"), "") << line;
        const int moves = std::stoi(field(line, "moves"));
        if (field(line, "rejected") == "true") {
            // A refused move changes nothing: the same grids as the last state line before it.
            const std::string& before = first[i - 2];
            EXPECT_EQ(field(line, "balls"), field(before, "balls")) << i;
            EXPECT_EQ(field(line, "next"), field(before, "next")) << i;
            EXPECT_EQ(moves, previous_moves);
        } else {
            ++accepted;
            EXPECT_EQ(moves, previous_moves + 1) << line;
        }
        previous_moves = moves;
        EXPECT_EQ(field(line, "balls").size(), 155u);
    }
    EXPECT_GT(accepted, 5);
}

TEST(QuillmoorSim, AMissingLevelGivesAnEmptyBoardAndNoArgumentsAUsageError) {
    const std::vector<std::string> out =
        runSim(kLevels + "/no-such-level.plist.xml", "state\nmove 0 0 1 1\n");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(count(field(out[0], "plates"), '-'), 153);
    EXPECT_EQ(field(out[2], "rejected"), "true");
    const std::string command = std::string("'") + QM_SIM + "' > /dev/null 2>&1";
    const int usage = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(usage), 2);
}
