// Timings of the runner both ways, in one run: the rules alone (`quillmoor-sim --fast`, the bot) against
// the board on screen frame by frame (`quillmoor-sim`, without a renderer, as the bot ran before). Plain
// timers of the process's processor time (the machine is shared: wall-clock time would count the others'
// work) on one thread; results go to standard output.
//
//   quillmoor-rules-bench GAME_ROOT LEVELS_DIR
//
// GAME_ROOT holds data/ with the ball sprite files (their "grow" timings matter); LEVELS_DIR the levels
// ("11.plist.xml", "classic.plist.xml"). Parts:
//  - replay: the bot's games of level 11 (seeds 0 … 19) and of the challenge (seeds 0 … 1), replayed
//    from their scripts with every state line written (to a stream that drops them); the moves are
//    timed, starting each game (reading the level file) apart, over five rounds;
//  - bot: the bot playing level 11 and the challenge, its choice of moves included.
// Each figure is the fastest of three rounds.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "BotRun.h"
#include "FastRunner.h"
#include "Simulator.h"
#include "app/Director.h"
#include "core/KSLog.h"

namespace {

double processorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Recorded {
    std::string level;
    std::uint32_t seed = 0;
    std::vector<std::string> commands;
};

// The bot's games of a level from `first_seed` on, at most `moves` moves each.
std::vector<Recorded> botGames(const std::string& level, std::uint32_t first_seed, std::uint32_t games,
                               std::uint32_t moves, std::size_t& total) {
    std::vector<Recorded> recorded;
    for (std::uint32_t seed = first_seed; seed < first_seed + games; ++seed) {
        const BotGame game = BotRun::playGame(level, seed, moves);
        Recorded r{level, seed, {}};
        for (const BotMove& m : game.script) {
            r.commands.push_back(KSFormat("move %i %i %i %i", m.x1, m.y1, m.x2, m.y2));
        }
        total += r.commands.size();
        recorded.push_back(std::move(r));
    }
    return recorded;
}

// Processor seconds to replay the games' moves on runners made by `make`, the fastest of five rounds.
// Starting a game (reading its level file, the first balls) is timed apart, into `starts`.
template <class MakeRunner>
double replay(const std::vector<Recorded>& games, MakeRunner make, double& starts) {
    NullBuffer drop;
    std::ostream out(&drop);
    double best = 1e30;
    starts = 1e30;
    for (int round = 0; round < 5; ++round) {
        double moving = 0.0;
        double starting = 0.0;
        for (const Recorded& game : games) {
            const double start = processorSeconds();
            auto runner = make(out);
            runner->start(game.level, game.seed);
            const double started = processorSeconds();
            for (const std::string& command : game.commands) {
                runner->execute(command);
            }
            moving += processorSeconds() - started;
            starting += started - start;
        }
        best = std::min(best, moving);
        starts = std::min(starts, starting);
    }
    return best;
}

// Processor seconds for the bot to play `games` games from seed 0 on runners made by `make`, the fastest
// of three rounds; the moves made into `moves`.
template <class MakeRunner>
double bot(const std::string& level, std::uint32_t games, std::uint32_t max_moves, MakeRunner make,
           std::size_t& moves) {
    NullBuffer drop;
    std::ostream out(&drop);
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        moves = 0;
        const double start = processorSeconds();
        for (std::uint32_t seed = 0; seed < games; ++seed) {
            auto runner = make(out);
            moves += BotRun::playGame(*runner, level, seed, max_moves).script.size();
        }
        best = std::min(best, processorSeconds() - start);
    }
    return best;
}

auto frameByFrame = [](std::ostream& out) { return std::make_unique<Simulator>(out); };
auto rulesAlone = [](std::ostream& out) { return std::make_unique<FastRunner>(out); };

void report(const char* what, std::size_t moves, double seconds) {
    std::printf("  %-44s %7zu moves in %7.3f s: %9.0f moves/s\n", what, moves, seconds,
                static_cast<double>(moves) / seconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillmoor-rules-bench GAME_ROOT LEVELS_DIR\n");
        return 2;
    }
    Director::setBaseDataPath(std::string(argv[1]) + "/");
    const std::string levels = argv[2];
    const std::string level11 = levels + "/11.plist.xml";
    const std::string challenge = levels + "/classic.plist.xml";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    KSSetLogHook([](std::string_view) {});
    Simulator::prepareDirector(false);

    std::size_t total = 0;
    std::vector<Recorded> games = botGames(level11, 0, 20, 1000, total);
    const std::vector<Recorded> long_games = botGames(challenge, 0, 2, 1000, total);
    games.insert(games.end(), long_games.begin(), long_games.end());
    std::printf(
        "replay: %zu bot games (level 11, seeds 0-19; the challenge, seeds 0-1), state lines written\n",
        games.size());
    double frames_starts = 0.0;
    double fast_starts = 0.0;
    const double frames = replay(games, frameByFrame, frames_starts);
    const double fast = replay(games, rulesAlone, fast_starts);
    report("board on screen, frame by frame", total, frames);
    report("rules alone (--fast)", total, fast);
    std::printf("  the rules alone are %.0f times as fast\n", frames / fast);
    std::printf(
        "  starting the %zu games (level file, first balls; not in the figures above): %.3f s frame by "
        "frame, %.3f s alone\n",
        games.size(), frames_starts, fast_starts);

    struct Part {
        const char* name;
        std::string level;
        std::uint32_t frame_games;
        std::uint32_t fast_games;
    };
    const Part parts[] = {{"level 11", level11, 10, 100}, {"the challenge", challenge, 1, 10}};
    for (const Part& part : parts) {
        std::printf("bot on %s (its choice of moves included)\n", part.name);
        std::size_t frame_moves = 0;
        std::size_t fast_moves = 0;
        const double frame_seconds = bot(part.level, part.frame_games, 1000, frameByFrame, frame_moves);
        const double fast_seconds = bot(part.level, part.fast_games, 1000, rulesAlone, fast_moves);
        report(KSFormat("board on screen, %u games", part.frame_games).c_str(), frame_moves, frame_seconds);
        report(KSFormat("rules alone, %u games", part.fast_games).c_str(), fast_moves, fast_seconds);
        std::printf("  the rules alone are %.0f times as fast\n",
                    (static_cast<double>(fast_moves) / fast_seconds) /
                        (static_cast<double>(frame_moves) / frame_seconds));
    }
    Director::shutdown();
    return 0;
}
