// Timings of the board: the hint search (`findPossibleTurns`), the path search (`findPath`) and the
// headless runner replaying moves. Plain wall-clock timers; results go to standard output.
//
//   quillmoor-board-bench [GAME_ROOT [LEVEL_FILE [SCRIPT_OUT]]]
//
// The runner part sets the director up as quillmoor-sim does, QUILLMOOR_SIM_RENDER=none included.
// GAME_ROOT (default: the working directory) holds data/ with the ball and cell sprite files; the
// runner part plays LEVEL_FILE (relative to GAME_ROOT) with a simple bot that takes the hint when
// there is one and otherwise the first possible move, restarting the level whenever it is lost; then
// its games are replayed on fresh runners, and only the replay is timed. The move commands of the
// first game are written to SCRIPT_OUT when given, so that the runner program itself can be timed on
// them: `quillmoor-sim LEVEL_FILE < SCRIPT_OUT`.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Simulator.h"
#include "app/Director.h"
#include "config.h"
#include "core/KSLog.h"
#include "core/KSRandom.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/Turn.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A level file of a full 17 × 9 map with the given preplaced balls (153 characters, row-major).
std::string writeLevel(const std::string& folder, const std::string& name, const std::string& balls) {
    std::string path = folder + "/" + name + ".plist.xml";
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>options</key><dict>"
        << "<key>map</key><string>" << std::string(SIZE_X * SIZE_Y, '1') << "</string>"
        << "<key>preplaced_balls</key><string>" << balls << "</string>"
        << "<key>colors</key><integer>7</integer></dict></dict></plist>\n";
    return path;
}

// Loads a level into a fresh board and lets the preplaced balls grow.
Ref<Board> loadBoard(const std::string& path) {
    Ref<Board> board = DisplayObject::make<Board>();
    board->setFilename(path);
    board->reset();
    for (int i = 0; i < 600 && !board->idle(); ++i) {
        board->frame(1.0f / 60.0f);
    }
    KSDrainReleaseList();
    return board;
}

int countBalls(const Board& board) {
    int n = 0;
    for (std::uint32_t x = 0; x < SIZE_X; ++x) {
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            const Cell* cell = board.cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            n += cell != nullptr && cell->ball() != nullptr ? 1 : 0;
        }
    }
    return n;
}

// Microseconds per findPossibleTurns call on the board (with the hint shown), and per search alone.
// Each is the fastest of `calls` calls: the machine is shared, and the fastest run is the one that
// was not interrupted.
struct HintTimes {
    double full = 0.0;
    double search = 0.0;
};
HintTimes timeHintSearch(Board& board, int calls) {
    HintTimes t{1e9, 1e9};
    for (int i = 0; i < calls; ++i) {
        auto start = Clock::now();
        Ref<Turn> turn = board.findPossibleTurns();
        t.full = std::min(t.full, secondsSince(start) * 1e6);
        turn = nullptr;
        KSDrainReleaseList();
        start = Clock::now();
        turn = board.findBestTurn();
        t.search = std::min(t.search, secondsSince(start) * 1e6);
    }
    return t;
}

// Nanoseconds per findPath call: the fastest of ten rounds of `calls` calls.
double timePath(Board& board, int x1, int y1, int x2, int y2, int calls, std::uint32_t* steps) {
    Cell* from = board.cellAtX(x1, y1);
    Cell* to = board.cellAtX(x2, y2);
    double best = 1e30;
    for (int round = 0; round < 10; ++round) {
        const auto start = Clock::now();
        std::uint32_t total = 0;
        for (int i = 0; i < calls; ++i) {
            Ref<Path> path = board.findPath(from, to);
            total += path ? path->stepsCount() : 0;
        }
        best = std::min(best, secondsSince(start) / calls * 1e9);
        *steps = total / static_cast<std::uint32_t>(calls);
    }
    return best;
}

// Ball characters for a full board: colour (x + 3y) mod 7 never puts two equal balls next to each
// other in any of the four line directions, so the board holds no line.
char patternBall(std::uint32_t x, std::uint32_t y) {
    return static_cast<char>('1' + (x + 3 * y) % 7);
}

void hintBenchmarks(const std::string& folder) {
    std::printf(
        "findPossibleTurns (microseconds per call: the whole call with the hint shown / the search alone)\n");
    struct Case {
        std::string name;
        std::string balls;
    };
    std::vector<Case> cases;
    {
        std::string half(SIZE_X * SIZE_Y, '0');
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            for (std::uint32_t x = 0; x < SIZE_X; ++x) {
                if ((x + y) % 2 == 0) {
                    half[y * SIZE_X + x] = patternBall(x, y);
                }
            }
        }
        cases.push_back({"half filled, 7 colours (checkerboard)", half});
        std::string one_free(SIZE_X * SIZE_Y, '0');
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            for (std::uint32_t x = 0; x < SIZE_X; ++x) {
                one_free[y * SIZE_X + x] = patternBall(x, y);
            }
        }
        one_free[4 * SIZE_X + 8] = '0';
        cases.push_back({"one free cell", one_free});
        // A wall of balls splits the board. On its right, rows of "11022011" and "22011022" leave
        // free columns where a '1' or a '2' would complete a line; the '1' balls on the left could
        // complete them too but cannot get there.
        std::string walled(SIZE_X * SIZE_Y, '0');
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            walled[y * SIZE_X + 8] = static_cast<char>('3' + y % 2);
            const char* row = y % 2 == 0 ? "11022011" : "22011022";
            for (std::uint32_t x = 9; x < SIZE_X; ++x) {
                walled[y * SIZE_X + x] = row[x - 9];
            }
            for (std::uint32_t x = 0; x < 8; x += 2) {
                walled[y * SIZE_X + x] = y % 3 == 0 ? '1' : '0';
            }
        }
        cases.push_back({"walled: unreachable targets that complete lines", walled});
    }
    for (const Case& c : cases) {
        Ref<Board> board = loadBoard(writeLevel(folder, "case", c.balls));
        const HintTimes t = timeHintSearch(*board, 200);
        std::printf("  %-52s balls %3d: %8.1f / %6.1f\n", c.name.c_str(), countBalls(*board), t.full,
                    t.search);
    }

    // The worst of many random boards.
    HintTimes worst;
    std::string worst_name;
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int sample = 0; sample < 300; ++sample) {
        const std::uint32_t fill = 20 + next() % 78; // percent
        const std::uint32_t colours = 1 + next() % 7;
        std::string balls(SIZE_X * SIZE_Y, '0');
        for (char& b : balls) {
            if (next() % 100 < fill) {
                b = static_cast<char>('1' + next() % colours);
            }
        }
        Ref<Board> board = loadBoard(writeLevel(folder, "random", balls));
        const HintTimes t = timeHintSearch(*board, 20);
        if (t.search > worst.search) {
            worst = t;
            worst_name = "fill " + std::to_string(fill) + "%, " + std::to_string(colours) + " colours, " +
                         std::to_string(countBalls(*board)) + " balls after its lines went";
        }
    }
    std::printf("  %-52s          %8.1f / %6.1f  (%s)\n", "worst search of 300 random boards", worst.full,
                worst.search, worst_name.c_str());
}

void pathBenchmarks(const std::string& folder) {
    std::printf("findPath (nanoseconds per call)\n");
    std::uint32_t steps = 0;
    {
        Ref<Board> board = loadBoard(writeLevel(folder, "empty", std::string(SIZE_X * SIZE_Y, '0')));
        double ns = timePath(*board, 0, 0, 16, 8, 20000, &steps);
        std::printf("  %-52s steps %3u: %8.0f\n", "empty board, corner to corner", steps, ns);
        ns = timePath(*board, 16, 8, 0, 0, 20000, &steps);
        std::printf("  %-52s steps %3u: %8.0f\n", "empty board, back", steps, ns);
    }
    {
        // A serpentine: every odd column is a wall with one opening, alternately at the bottom and the top.
        std::string maze(SIZE_X * SIZE_Y, '0');
        for (std::uint32_t x = 1; x < SIZE_X; x += 2) {
            const std::uint32_t gap = (x / 2) % 2 == 0 ? SIZE_Y - 1 : 0;
            for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
                if (y != gap) {
                    maze[y * SIZE_X + x] = patternBall(x, y);
                }
            }
        }
        Ref<Board> board = loadBoard(writeLevel(folder, "maze", maze));
        double ns = timePath(*board, 0, 0, 16, 8, 5000, &steps);
        std::printf("  %-52s steps %3u: %8.0f\n", "serpentine maze, through every column", steps, ns);
        ns = timePath(*board, 0, 0, 15, 8, 5000, &steps); // a wall cell: no path after a full search
        std::printf("  %-52s steps %3u: %8.0f\n", "serpentine maze, unreachable target", steps, ns);
    }
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

void runnerBenchmark(const std::string& level, const std::string& script_out) {
    NullBuffer null_buffer;
    std::ostream null_out(&null_buffer);
    const int goal = 1000;

    // The bot plays, and its move commands are kept per game.
    std::vector<std::vector<std::string>> games;
    int moves = 0;
    while (moves < goal) {
        Simulator simulator(null_out);
        simulator.start(level);
        Board& board = *simulator.board();
        games.emplace_back();
        while (moves < goal && board.levelEnd() == Board::LevelEnd::None) {
            std::string command;
            if (Ref<Turn> turn = board.findBestTurn()) {
                command = "move " + std::to_string(turn->fromCell()->x()) + " " +
                          std::to_string(turn->fromCell()->y()) + " " + std::to_string(turn->toCell()->x()) +
                          " " + std::to_string(turn->toCell()->y());
            } else {
                // The first ball that can go somewhere, to the last cell it can reach.
                for (std::uint32_t i = 0; i < SIZE_X * SIZE_Y && command.empty(); ++i) {
                    Cell* from = board.cellAtX(static_cast<std::int32_t>(i % SIZE_X),
                                               static_cast<std::int32_t>(i / SIZE_X));
                    if (from == nullptr || from->ball() == nullptr) {
                        continue;
                    }
                    for (std::uint32_t j = SIZE_X * SIZE_Y; j-- > 0 && command.empty();) {
                        Cell* to = board.cellAtX(static_cast<std::int32_t>(j % SIZE_X),
                                                 static_cast<std::int32_t>(j / SIZE_X));
                        if (to != nullptr && to->ball() == nullptr && board.findPath(from, to)) {
                            command = "move " + std::to_string(from->x()) + " " + std::to_string(from->y()) +
                                      " " + std::to_string(to->x()) + " " + std::to_string(to->y());
                        }
                    }
                }
            }
            if (command.empty()) {
                break;
            }
            simulator.execute(command);
            games.back().push_back(command);
            moves += 1;
        }
        if (games.back().empty()) {
            std::printf("runner: the level allows no move\n");
            return;
        }
    }
    if (!script_out.empty()) {
        std::ofstream script(script_out);
        for (const std::string& command : games.front()) {
            script << command << "\n";
        }
    }

    // The timed part: the recorded games replayed, each from the start of its level, state lines and all.
    std::ostringstream replies;
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        replies.str("");
        const auto start = Clock::now();
        for (const auto& game : games) {
            Simulator simulator(replies);
            simulator.start(level);
            for (const std::string& command : game) {
                simulator.execute(command);
            }
        }
        best = std::min(best, secondsSince(start));
    }
    std::printf("quillmoor-sim runner, %s\n", level.c_str());
    std::printf("  %d moves in %zu games replayed in %.3f s (the fastest of 3 rounds): %.0f moves/s\n", moves,
                games.size(), best, moves / best);
}

} // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : ".";
    const std::string level = argc > 2 ? argv[2] : "";
    const std::string script_out = argc > 3 ? argv[3] : "";
    if (::chdir(root.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", root.c_str());
        return 2;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string folder = (std::filesystem::temp_directory_path() / "quillmoor-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        return 2;
    }
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    KSSetLogHook([](std::string_view) {});
    Director::setFixedFrameTime(1.0f / 60.0f);

    hintBenchmarks(folder);
    pathBenchmarks(folder);
    if (!level.empty()) {
        const char* render_choice = std::getenv("QUILLMOOR_SIM_RENDER");
        Simulator::prepareDirector(render_choice == nullptr || std::string(render_choice) != "none");
        runnerBenchmark(level, script_out);
    }
    Director::shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
