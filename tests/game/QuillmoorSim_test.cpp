// The headless runner, run as a program: recorded command scripts on small level files, the command
// line and its errors, and the bot's difficulty report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestSupport.h"

namespace {

// This is the prefix for the level and script paths below, which are built as kLevels + "/name";
// on its own it names the folder itself, which the failure cases pass as a level on purpose.
const std::string kLevels = QM_LEVEL_FIXTURES;

// Quotes a word for the shell.
std::string quoted(const std::string& word) {
    // Single quotes stop the shell from expanding what stands between them, but a single quote
    // can't stand there itself. Each one closes the quoting, adds an escaped quote and opens it
    // again, so it's becomes 'it'\''s'. An empty word becomes '', which still reaches the program
    // as an argument of its own.
    std::string text = "'";
    for (char c : word) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
}

// What one run left behind. The exit code stays -1 when the process could not be started or did
// not end by a normal exit, so it can't be mistaken for one of the runner's own codes.
struct SimRun {
    std::vector<std::string> lines; // standard output, line by line
    std::string errors;             // standard error
    int exit_code = -1;
};

// Runs quillmoor-sim in the fixture game root with `args` and `script` on its standard input.
SimRun runSimWith(const std::vector<std::string>& args, const std::string& script = "",
                  const std::string& environment = "") {
    TempDir dir;
    const std::string input = dir.file("input.txt");
    const std::string errors = dir.file("errors.txt");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it as standard input. With an empty script the runner meets end
    // of file at once.
    std::ofstream(input) << script;
    // The environment text stays unquoted because the shell takes NAME=value as an assignment only
    // when it is written bare; in quotes it would be looked up as a command. The && keeps the
    // runner from starting in the wrong folder when cd fails. The redirections added below are
    // resolved after the cd, so a relative temporary path would be looked up inside the game root.
    std::string command = "cd " + quoted(QM_GAME_ROOT) + " && " + environment + " " + quoted(QM_SIM);
    for (const std::string& a : args) {
        command += " " + quoted(a);
    }
    // The pipe carries standard output only, so standard error goes to a file and is read back
    // after the run. That keeps messages from mixing with the output lines that the tests count.
    command += " < " + quoted(input) + " 2> " + quoted(errors);
    SimRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start " << command;
        return run;
    }
    std::string line;
    char buffer[4096];
    // fgets hands over at most 4095 characters at a time, so a longer line arrives in pieces. They
    // gather in `line`, and only a piece that ends in a newline completes it and moves it to the
    // result.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(line);
            line.clear();
        }
    }
    // pclose waits for the command to end, so the error file is complete when it is read below.
    // The status has to be decoded with the W macros; anything but a normal exit becomes -1.
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

// Runs quillmoor-sim on a level with `script` on its standard input; its output lines.
std::vector<std::string> runSim(const std::string& level, const std::string& script, int* exit_code = nullptr,
                                const std::string& environment = "") {
    SimRun run = runSimWith({level}, script, environment);
    // Callers that don't care about the exit code leave the pointer null.
    if (exit_code != nullptr) {
        *exit_code = run.exit_code;
    }
    return run.lines;
}

// Reads the whole file as it is, newlines included. A file that can't be opened gives an empty
// string rather than a failure, so a missing file shows up only in the comparison the caller
// makes.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The raw JSON text of a key's value in a flat object line ("" when absent).
std::string field(const std::string& line, const std::string& key) {
    // The opening quote is part of the marker, so looking for money does not stop inside
    // "level_money". The colon and the single space must match the runner's output exactly.
    const std::string marker = "\"" + key + "\": ";
    const std::size_t at = line.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    std::size_t start = at + marker.size();
    std::size_t end = start;
    // A string keeps both its quotes and a list both its brackets, which is why expected values
    // are written as "\"WWWWW\"" or "[]". The closing character is the first one found, so escaped
    // quotes and nested lists are not supported. Numbers, booleans and null run up to the next
    // comma or closing brace: {"moves": 12} gives 12.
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
    // A grid is 9 rows of 17 characters, 153 in all, plus the two quotes that field() keeps: 155.
    // The 1 skips the opening quote, so row 2 starts at 1 + 2 * 17 = 35. A value of another length
    // yields a text that matches no expected row and names the key in the failure message.
    const std::string value = field(line, key);
    return value.size() == 155 ? value.substr(1 + static_cast<std::size_t>(y) * 17, 17) : "(bad " + key + ")";
}

int count(const std::string& grid_field, char c) {
    // Leaves out the quote at each end. The field has to be present: the empty string that field()
    // returns for an absent key has no quotes to step over.
    return static_cast<int>(std::count(grid_field.begin() + 1, grid_field.end() - 1, c));
}

} // namespace

// The start line is out[0], so out[i] is the reply to command i of the script. A command added to
// the script shifts the indices after it.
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

    // An accepted move that completes a line: at 10 points a ball, three balls make the 30. The
    // turn stays at 0 because no new balls come after a line.
    const std::string& line = out[7];
    EXPECT_EQ(field(line, "rejected"), "false");
    EXPECT_EQ(row(line, "balls", 0), std::string(17, '0'));
    EXPECT_EQ(row(line, "balls", 1), std::string(17, '0'));
    EXPECT_EQ(field(line, "score"), "30");
    EXPECT_EQ(field(line, "cascade"), "1");
    EXPECT_EQ(field(line, "moves"), "1");
    EXPECT_EQ(field(line, "turn"), "0");

    // An accepted move without a line puts the cascade back to 0, while the ball '4' stays where
    // it was put.
    EXPECT_EQ(field(out[8], "rejected"), "false");
    EXPECT_EQ(row(out[8], "balls", 0), "40000000000000000");
    EXPECT_EQ(field(out[8], "cascade"), "0");
    EXPECT_EQ(field(out[9], "rejected"), "true") << "outside the board";
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the wording of the message open. The five bad commands don't end the run, as the hint reply
    // after them shows.
    for (int i = 10; i <= 14; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)].rfind("{\"error\": \"", 0), 0u)
            << out[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(out[15], "{\"hint\": null}");
}

// The first move completes a line over the plate at (2,0) and wins: three balls at 10 points and
// 10 for the plate give 40. The second move is there only to be refused by the finished board.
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
    // Forty rounds of two commands make 80 replies, and the start line brings them to 81. The
    // cells come from the round number alone, so the hint replies do not influence the moves:
    // round 12 writes "move 2 1 7 1", from (12 % 10, 1) to (87 % 10, 61 % 6).
    for (int i = 0; i < 40; ++i) {
        script += "hint\n";
        script += "move " + std::to_string(i % 10) + " " + std::to_string((i / 10) % 6) + " " +
                  std::to_string((i * 7 + 3) % 10) + " " + std::to_string((i * 5 + 1) % 6) + "\n";
    }
    const std::vector<std::string> first = runSim(kLevels + "/sim_random.plist.xml", script);
    const std::vector<std::string> second = runSim(kLevels + "/sim_random.plist.xml", script);
    const std::vector<std::string> unrendered =
        runSim(kLevels + "/sim_random.plist.xml", script, nullptr, "QUILLMOOR_SIM_RENDER=none");
    // The fourth run of the same script. Whole outputs are compared, so hints, scores and grids
    // must agree at every step, not just at the end.
    const SimRun fast = runSimWith({"--fast", kLevels + "/sim_random.plist.xml"}, script);
    ASSERT_EQ(first.size(), 81u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, unrendered) << "the same game without a renderer";
    EXPECT_EQ(first, fast.lines) << "the same game from the rules alone";

    EXPECT_EQ(field(first[0], "turn"), "1");
    // The grid holds 17 * 9 = 153 characters, so 147 zeros leave exactly six balls. The zero count
    // of "next" below must be the full 153, as no ball is waiting yet.
    EXPECT_EQ(count(field(first[0], "balls"), '0') + 6, 153) << "six initial balls, grown";
    EXPECT_EQ(count(field(first[0], "next"), '0'), 153);
    int accepted = 0;
    int previous_moves = 0;
    // Odd lines answer the hints and even lines the moves. Stepping by two from 2 visits the move
    // replies, and i - 2 is the move reply before, or the start line in the first round.
    for (std::size_t i = 2; i < first.size(); i += 2) {
        const std::string& line = first[i];
        // Only move replies carry "rejected". Stopping here on any other line keeps std::stoi from
        // being given an empty text, on which it throws.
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
    // Without this the loop would also pass on a game in which every move was refused.
    EXPECT_GT(accepted, 5);
}

// A move after which nothing can move lets a turn pass; when that only brings new balls, nothing can move
// still and the next pass lets them grow. The move is over, and its state line written, only then.
TEST(QuillmoorSim, AMoveEndsSettledAfterEveryPassOfTheStallRule) {
    // `move` is a whole command line for the runner, and `moves` is the raw text expected in the
    // reply's field, which is why both are strings.
    struct Case {
        const char* what;
        std::vector<std::string> balls; // the top rows, 17 characters at most
        const char* move;
        const char* moves;
    };
    // In the first case the bomb moves from (0,2) to (1,1), and its block reaches the '1' at
    // (0,0), which empties the board. The first pass brings two balls that cannot move yet; the
    // second lets them grow and brings two more. That gives turn 2 with two grown and two waiting
    // balls. Only the line counts as a move, since the other movers are special balls.
    const Case cases[] = {
        {"a bomb takes the last grown ball", {"1", "", "9"}, "move 0 2 1 1", "0"},
        {"a freezer was the last grown ball", {"b"}, "move 0 0 1 1", "0"},
        {"a remover takes the last grown balls", {"1", "", "c"}, "move 0 2 1 1", "0"},
        {"rockets take the last grown balls", {"012", "h"}, "move 0 1 0 0", "0"},
        {"a line takes the last grown balls, no growth after a line", {"11", "001"}, "move 2 1 2 0", "1"},
    };
    // A grid string from its top rows, each padded with '0' to 17 characters.
    const auto grid = [](const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) {
            // The subtraction is unsigned, so a row over 17 characters would wrap to a huge count;
            // the same goes below for more than nine rows. For {"11", "001"} the two padded rows
            // make 34 characters and 119 zeros fill the rest.
            text += row + std::string(17 - row.size(), '0');
        }
        return text + std::string(153 - text.size(), '0');
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("stall.plist.xml");
        // Each case writes over the same file. The stream is a temporary, so the level is closed
        // on disk before the runner opens it.
        std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>options</key><dict>"
                               "<key>map</key><string>"
                            << grid({"111111", "111111", "111111"})
                            << "</string><key>preplaced_balls</key><string>" << grid(c.balls)
                            << "</string><key>balls</key><string>2</string></dict></dict></plist>";
        for (const char* mode : {"", "--fast"}) {
            SCOPED_TRACE(*mode == 0 ? "frame by frame" : "the rules alone");
            std::vector<std::string> args;
            // The empty mode must add no argument at all: an empty word would still be quoted and
            // passed on, and the runner would take it as an argument.
            if (*mode != 0) {
                args.emplace_back(mode);
            }
            args.push_back(path);
            const SimRun run = runSimWith(args, std::string(c.move) + "\n");
            // One start line and one reply: the passes that follow the move give no lines of their
            // own.
            ASSERT_EQ(run.lines.size(), 2u) << run.errors;
            const std::string& after = run.lines[1];
            EXPECT_EQ(field(after, "rejected"), "false");
            EXPECT_EQ(field(after, "lost"), "false") << "new balls come: the level goes on";
            EXPECT_EQ(field(after, "turn"), "2") << "new balls, then their growth and new balls again";
            // Cells that are not '0' are balls, so 153 minus the zeros counts them wherever they
            // came up.
            EXPECT_EQ(153 - count(field(after, "balls"), '0'), 2) << after;
            EXPECT_EQ(153 - count(field(after, "next"), '0'), 2) << after;
            EXPECT_EQ(field(after, "moves"), c.moves);
        }
    }
}

TEST(QuillmoorSim, AFileThatIsNotALevelIsReportedWithAFailure) {
    TempDir dir;
    // A well-formed property list whose root is an array, not a dictionary: it parses as XML and
    // still is no level.
    const std::string array_root = dir.file("array.plist.xml");
    std::ofstream(array_root) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>02</string>"
                                 "</array></plist>";
    // A level with the right structure whose map holds only missing cells.
    const std::string no_cells = dir.file("empty.plist.xml");
    std::ofstream(no_cells) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>options</key><dict>"
                               "<key>map</key><string>000</string></dict></dict></plist>";
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"", "no level file given"},
        {kLevels + "/no-such-level.plist.xml", "does not exist"},
        {kLevels, "is a folder"},
        {kLevels + "/sim_lines.moves", "is not a level file"},
        {array_root, "is not a level file"},
        {no_cells, "its map has no cells"},
    };
    for (const auto& c : cases) {
        // Each bad path is tried in both ways of running, with commands and with the bot. Both
        // must end with code 1 and print nothing on standard output, although a state command is
        // waiting.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{c.path}, std::vector<std::string>{"--bot", "2", c.path}}) {
            const SimRun run = runSimWith(args, "state\n");
            EXPECT_EQ(run.exit_code, 1) << c.path << " " << args.size();
            EXPECT_TRUE(run.lines.empty()) << c.path << ": no board is played";
            EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.path << ": " << run.errors;
        }
    }
}

TEST(QuillmoorSim, AWrongCommandLineGivesTheUsage) {
    const std::string level = kLevels + "/sim_plates.plist.xml";
    // The flags for the report, progress, recording and move limit are refused without --bot. The
    // seed cases mark the limits: -1 and 1000001 are out of range, and two games starting at
    // 1000000 would run on to 1000001. Code 2 tells a wrong command line from a level that can't
    // be played, which gives 1.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {level, level},
        {"--bot", "0", level},
        {"--bot", "ten", level},
        {"--bot", level},
        {"--seed", "-1", level},
        {"--seed", "1000001", level},
        {"--bot", "2", "--seed", "1000000", level},
        {"--write-report", level},
        {"--progress", level},
        {"--record", "x.moves", level},
        {"--max-moves", "5", level},
        {"--bot", "2", "--max-moves", "0", level},
    };
    for (const auto& args : cases) {
        const SimRun run = runSimWith(args);
        std::string shown;
        for (const std::string& a : args) {
            shown += a + " ";
        }
        EXPECT_EQ(run.exit_code, 2) << shown;
        EXPECT_NE(run.errors.find("usage: quillmoor-sim"), std::string::npos) << shown;
        EXPECT_TRUE(run.lines.empty()) << shown;
    }
}

TEST(QuillmoorSim, EachSeedPlaysAGameOfItsOwn) {
    const std::string level = kLevels + "/sim_random.plist.xml";
    // No script is given, so each run prints its start line and ends. That one line already shows
    // the initial balls, which is enough to tell the games apart.
    const SimRun plain = runSimWith({level});
    const SimRun seed0 = runSimWith({"--seed", "0", level});
    const SimRun seed1 = runSimWith({"--seed", "1", level});
    const SimRun seed1_again = runSimWith({"--seed", "1", level});
    const SimRun seed2 = runSimWith({"--seed", "2", level});
    ASSERT_EQ(plain.lines.size(), 1u);
    ASSERT_EQ(seed1.lines.size(), 1u);
    ASSERT_EQ(seed2.lines.size(), 1u);
    EXPECT_EQ(seed0.lines, plain.lines) << "seed 0 is the game a fresh runner plays";
    EXPECT_EQ(seed1_again.lines, seed1.lines);
    EXPECT_NE(field(seed1.lines[0], "balls"), field(plain.lines[0], "balls"));
    EXPECT_NE(field(seed2.lines[0], "balls"), field(seed1.lines[0], "balls"));
    EXPECT_EQ(count(field(seed1.lines[0], "balls"), '0') + 6, 153) << "six initial balls whatever the seed";
}

TEST(QuillmoorSimBot, ALevelThatCannotBeLostIsWonEveryTime) {
    // No ball ever comes; each of two moves completes a line over the level's two plates.
    TempDir dir;
    // The report is written beside the level, so the level is copied first to keep the fixture
    // folder unchanged. The report's name replaces the .plist.xml ending: sure.plist.xml gives
    // sure.bot.json.
    const std::string level = dir.file("sure.plist.xml");
    std::filesystem::copy_file(kLevels + "/bot_sure_win.plist.xml", level);
    const std::string recorded = dir.file("win.moves");
    const SimRun run =
        runSimWith({"--bot", "5", "--write-report", "--record", recorded, "--progress", level});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    // Progress goes to standard error, which leaves the report as the only line on standard
    // output.
    EXPECT_NE(run.errors.find("progress 1 5\nprogress 2 5\nprogress 3 5\nprogress 4 5\nprogress 5 5\n"),
              std::string::npos)
        << "a progress line after each game: " << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const std::string& report = run.lines[0];
    EXPECT_EQ(field(report, "level"), "\"" + level + "\"");
    EXPECT_EQ(field(report, "games"), "5");
    EXPECT_EQ(field(report, "first_seed"), "0");
    EXPECT_EQ(field(report, "endless"), "false");
    EXPECT_EQ(field(report, "wins"), "5");
    EXPECT_EQ(field(report, "losses"), "0");
    EXPECT_EQ(field(report, "unfinished"), "0");
    EXPECT_EQ(field(report, "win_rate"), "1");
    EXPECT_EQ(field(report, "median_moves"), "2");
    EXPECT_GT(std::stod(field(report, "median_time")), 0.0) << "the balls' journeys take game time";
    EXPECT_EQ(field(report, "median_score"), "110")
        << "3 × 10 + 10 for the plate, then 3 × 20 + 10 in cascade";
    EXPECT_EQ(field(report, "plates_left"), "[]");
    // One letter for each game in the order played, here W for a win.
    EXPECT_EQ(field(report, "ends"), "\"WWWWW\"");
    EXPECT_EQ(readFile(dir.file("sure.bot.json")), report + "\n") << "the report beside the level";

    // The recorded win replays in the runner: the hint's moves, the earlier of two equal lines first.
    EXPECT_EQ(readFile(recorded), "move 5 0 2 0\nmove 5 2 2 2\n");
    // Two recorded moves give three lines with the start line. The score must match the report: 40
    // for the first line and 70 for the second make 110.
    const std::vector<std::string> replay = runSim(level, readFile(recorded));
    ASSERT_EQ(replay.size(), 3u);
    EXPECT_EQ(field(replay[2], "won"), "true");
    EXPECT_EQ(field(replay[2], "score"), "110");
}

TEST(QuillmoorSimBot, ALevelThatCannotBeWonIsLostEveryTime) {
    // The only plate lies on a cell without neighbours; new balls come until the board is full.
    const SimRun run = runSimWith({"--bot", "6", "--seed", "3", kLevels + "/bot_no_win.plist.xml"});
    // Losing every game is a valid result, so the exit code is still 0. With no win, the medians
    // of moves and time are null instead of 0.
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 1u);
    const std::string& report = run.lines[0];
    EXPECT_EQ(field(report, "games"), "6");
    EXPECT_EQ(field(report, "first_seed"), "3");
    EXPECT_EQ(field(report, "wins"), "0");
    EXPECT_EQ(field(report, "losses"), "6");
    EXPECT_EQ(field(report, "win_rate"), "0");
    EXPECT_EQ(field(report, "median_moves"), "null");
    EXPECT_EQ(field(report, "median_time"), "null");
    // One entry for each lost game, giving the plates still on the board: the single unreachable
    // plate, six times.
    EXPECT_EQ(field(report, "plates_left"), "[1, 1, 1, 1, 1, 1]");
    EXPECT_EQ(field(report, "ends"), "\"LLLLLL\"");

    TempDir dir;
    // With several games a win is needed for the recording. Without one the run fails with code 1
    // and leaves no file behind.
    const SimRun unrecorded =
        runSimWith({"--bot", "2", "--record", dir.file("x.moves"), kLevels + "/bot_no_win.plist.xml"});
    EXPECT_EQ(unrecorded.exit_code, 1) << "a recording was asked for and no game was won";
    EXPECT_NE(unrecorded.errors.find("no game was won"), std::string::npos) << unrecorded.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.moves")));
}

TEST(QuillmoorSimBot, GamesThatCannotEndAreCountedApart) {
    TempDir dir;
    // Writes a level whose strings cover just the start of the grid. The option for new balls is
    // 0, so the board can't fill up and lose that way.
    auto level = [&](const std::string& name, const std::string& map, const std::string& balls) {
        const std::string path = dir.file(name);
        std::ofstream(path) << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>options</key><dict>"
                               "<key>map</key><string>"
                            << map << "</string><key>preplaced_balls</key><string>" << balls
                            << "</string><key>balls</key><string>0</string></dict></dict></plist>";
        return path;
    };
    // The only ball has no free neighbour: no move at all.
    const std::string walled = level("walled.plist.xml", "10102", "10000");
    // Two balls of two colours and no new ones: the bot moves them about without a line for ever.
    const std::string idle = level("idle.plist.xml", "11112", "12000");

    const SimRun stuck = runSimWith({"--bot", "3", walled});
    ASSERT_EQ(stuck.lines.size(), 1u) << stuck.errors;
    // S marks a game in which the bot had no move to make, and it counts as unfinished rather than
    // lost.
    EXPECT_EQ(field(stuck.lines[0], "ends"), "\"SSS\"");
    EXPECT_EQ(field(stuck.lines[0], "unfinished"), "3");
    EXPECT_EQ(field(stuck.lines[0], "plates_left"), "[]") << "plates are listed for losses only";

    const SimRun quiet = runSimWith({"--bot", "2", idle});
    ASSERT_EQ(quiet.lines.size(), 1u) << quiet.errors;
    EXPECT_EQ(field(quiet.lines[0], "ends"), "\"UU\"") << "a hundred moves without a line or a new ball";
    EXPECT_EQ(field(quiet.lines[0], "median_score"), "0");

    TempDir out;
    // The limit of 7 moves stops the game long before the hundred idle moves would. With a single
    // game the recording is written without a win, one line for each move.
    const SimRun capped =
        runSimWith({"--bot", "1", "--max-moves", "7", "--record", out.file("m.moves"), idle});
    EXPECT_EQ(field(capped.lines.at(0), "ends"), "\"U\"");
    const std::string moves = readFile(out.file("m.moves"));
    EXPECT_EQ(std::count(moves.begin(), moves.end(), '\n'), 7) << "one game is recorded however it ended";
}
