// quillmoor-sim: the game's real board, headless.
//
//   quillmoor-sim [--fast] [--seed K] LEVEL_FILE
//       driven by text commands on standard input (see Runner.h); the board on screen frame by frame,
//       or with --fast the rules alone on the same clock (FastRunner.h): the same state lines, many
//       times faster, and no log
//   quillmoor-sim --bot N [--seed K] [--max-moves M] [--write-report] [--record FILE] [--progress] LEVEL_FILE
//       plays the level N times, from seeds K … K + N − 1, with a simple strategy and prints the
//       difficulty report as one JSON line (see BotRun.h); --write-report also writes it beside the
//       level file, --record writes the moves of the first won game (of the one game when N is 1) as a
//       command script, --progress writes "progress K N" on standard error after each game (for the
//       level editor, which runs the bot in the background)
//
// Its working directory is a game root holding data/. Standard output carries only the JSON lines; the
// log goes to standard error (the bot runs without a log). A level file that cannot be played is
// reported on standard error with exit code 1; a wrong command line gives the usage and exit code 2.
//
// No window is opened: the renderer runs on the null device in simulate mode (nothing is drawn), audio
// is muted and the frame time is a fixed 1/60 s. With QUILLMOOR_SIM_RENDER=none in the environment the
// runner works without a renderer at all, about twice as fast, with the same results; the bot always
// does. The player profiles of a private, temporary folder are used, so a run never reads or writes the
// real players' files.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "BotRun.h"
#include "FastRunner.h"
#include "Simulator.h"
#include "app/Director.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "game/Board.h"

namespace {

constexpr const char* kUsage =
    "usage: quillmoor-sim [--fast] [--seed K] LEVEL_FILE\n"
    "       quillmoor-sim --bot N [--seed K] [--max-moves M] [--write-report] [--record FILE] [--progress]\n"
    "                     LEVEL_FILE\n";

// Seeds and game counts stay small enough that reaching a seed's place in the sequence is quick.
constexpr std::uint32_t kMaxSeed = 1000000;
constexpr std::uint32_t kDefaultMaxMoves = 1000;

struct Arguments {
    std::string level;
    std::uint32_t seed = 0;
    std::optional<std::uint32_t> bot_games;
    std::uint32_t max_moves = kDefaultMaxMoves;
    bool write_report = false;
    bool progress = false;
    bool fast = false;
    std::optional<std::string> record;
};

bool parseCount(const char* text, std::uint32_t low, std::uint32_t high, std::uint32_t& value) {
    const char* end = text + std::char_traits<char>::length(text);
    auto [ptr, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && ptr == end && ptr != text && value >= low && value <= high;
}

// The arguments, or none (with the reason on standard error) when they do not make sense.
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments a;
    bool have_level = false;
    bool bot_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--bot" && has_value) {
            std::uint32_t games = 0;
            if (!parseCount(argv[++i], 1, kMaxSeed, games)) {
                std::cerr << "quillmoor-sim: --bot takes a number of games from 1 to " << kMaxSeed << "\n";
                return std::nullopt;
            }
            a.bot_games = games;
        } else if (arg == "--seed" && has_value) {
            if (!parseCount(argv[++i], 0, kMaxSeed, a.seed)) {
                std::cerr << "quillmoor-sim: --seed takes a number from 0 to " << kMaxSeed << "\n";
                return std::nullopt;
            }
        } else if (arg == "--max-moves" && has_value) {
            if (!parseCount(argv[++i], 1, 1000000, a.max_moves)) {
                std::cerr << "quillmoor-sim: --max-moves takes a number from 1 to 1000000\n";
                return std::nullopt;
            }
            bot_only = true;
        } else if (arg == "--record" && has_value) {
            a.record = argv[++i];
            bot_only = true;
        } else if (arg == "--write-report") {
            a.write_report = true;
            bot_only = true;
        } else if (arg == "--fast") {
            a.fast = true;
        } else if (arg == "--progress") {
            a.progress = true;
            bot_only = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::cerr << "quillmoor-sim: unknown option or missing value: " << arg << "\n";
            return std::nullopt;
        } else if (!have_level) {
            a.level = arg;
            have_level = true;
        } else {
            std::cerr << "quillmoor-sim: one level file only\n";
            return std::nullopt;
        }
    }
    if (!have_level) {
        return std::nullopt;
    }
    if (bot_only && !a.bot_games) {
        std::cerr << "quillmoor-sim: --max-moves, --write-report, --record and --progress go with --bot\n";
        return std::nullopt;
    }
    if (a.bot_games && a.seed + *a.bot_games - 1 > kMaxSeed) {
        std::cerr << "quillmoor-sim: seeds beyond " << kMaxSeed << "\n";
        return std::nullopt;
    }
    return a;
}

// A folder of its own for the per-user files, removed at the end.
class PrivateUserFolder {
public:
    PrivateUserFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-sim-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            path = name.data();
            ::setenv("XDG_DATA_HOME", path.c_str(), 1);
        }
    }
    ~PrivateUserFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    PrivateUserFolder(const PrivateUserFolder&) = delete;
    PrivateUserFolder& operator=(const PrivateUserFolder&) = delete;

private:
    std::string path;
};

// Plays the games and prints the report; the exit code.
int runBot(const Arguments& a) {
    std::vector<BotGame> games;
    games.reserve(*a.bot_games);
    for (std::uint32_t k = 0; k < *a.bot_games; ++k) {
        games.push_back(BotRun::playGame(a.level, a.seed + k, a.max_moves));
        if (a.progress) {
            std::fprintf(stderr, "progress %u %u\n", k + 1, *a.bot_games);
            std::fflush(stderr);
        }
    }
    const std::string line = BotRun::report(a.level, games);
    std::cout << line << '\n';
    std::cout.flush();

    int code = 0;
    if (a.write_report) {
        const std::string path = BotRun::reportPath(a.level);
        const std::string problem = KSWriteFileAtomically(path, line + "\n");
        if (!problem.empty()) {
            std::cerr << "quillmoor-sim: cannot write the report to '" << path << "': " << problem << "\n";
            code = 1;
        }
    }
    if (a.record) {
        // The first won game; a run of one game is recorded however it ended, to watch the bot play it.
        const auto won = games.size() == 1 ? games.begin()
                                           : std::find_if(games.begin(), games.end(), [](const BotGame& g) {
                                                 return g.end == BotGame::End::Won;
                                             });
        if (won == games.end()) {
            std::cerr << "quillmoor-sim: no game was won, nothing recorded\n";
            code = 1;
        } else {
            const std::string problem = KSWriteFileAtomically(*a.record, BotRun::script(*won));
            if (!problem.empty()) {
                std::cerr << "quillmoor-sim: cannot write '" << *a.record << "': " << problem << "\n";
                code = 1;
            } else {
                std::cerr << "quillmoor-sim: recorded the game of seed " << won->seed << " (" << won->moves
                          << " moves) in '" << *a.record << "'\n";
            }
        }
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parse(argc, argv);
    if (!arguments) {
        std::cerr << kUsage;
        return 2;
    }
    const Arguments& a = *arguments;
    if (const std::string problem = Simulator::levelFileProblem(a.level); !problem.empty()) {
        std::cerr << "quillmoor-sim: " << problem << "\n";
        return 1;
    }

    std::ios::sync_with_stdio(false);
    static char log_buffer[1 << 16];
    std::setvbuf(stderr, log_buffer, _IOFBF, sizeof log_buffer);
    if (a.bot_games) {
        KSSetLogHook([](std::string_view) {});
    } else {
        KSSetLogHook([](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); });
    }

    PrivateUserFolder users;
    const char* render_choice = std::getenv("QUILLMOOR_SIM_RENDER");
    const bool with_renderer =
        !a.bot_games && (render_choice == nullptr || std::string(render_choice) != "none");
    Simulator::prepareDirector(with_renderer);

    int code = 0;
    if (a.bot_games) {
        code = runBot(a);
    } else if (a.fast) {
        FastRunner runner(std::cout);
        runner.start(a.level, a.seed);
        runner.run(std::cin);
    } else {
        Simulator simulator(std::cout);
        simulator.start(a.level, a.seed);
        std::fflush(stderr);
        simulator.run(std::cin);
    }
    Director::shutdown();
    std::fflush(stderr);
    KSSetLogHook(nullptr);
    return code;
}
