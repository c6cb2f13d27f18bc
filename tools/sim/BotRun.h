#pragma once
// The bot's difficulty report: a level played by `BotPlayer` from a run of seeds, one game a seed, on
// the rules alone (`FastRunner`, the same games as on the board on screen), and the summary as one JSON
// line:
//
//   {"level": PATH, "games": N, "first_seed": K, "endless": BOOL, "wins": W, "losses": L,
//    "unfinished": U, "win_rate": W / N, "median_moves": M, "median_time": SECONDS, "median_score": S,
//    "plates_left": [P, …], "ends": "WLSU…"}
//
// "median_moves" and "median_time" (the board's play time: the game time of the moves' animations,
// without any time for thinking) are those of the wins, null without a win; "median_score" is over all
// games. "plates_left" lists the plates still on the board at each loss, in game order. "ends" has one
// letter a game in seed order: W won, L lost, S stuck (no ball can move), U unfinished (the move limit,
// or kStallMoves moves in a row that neither removed a ball nor brought a new one).

#include <cstdint>
#include <string>
#include <vector>

#include "BotPlayer.h"

class Runner;

struct BotGame {
    enum class End { Won, Lost, Stuck, Unfinished };
    End end = End::Unfinished;
    std::uint32_t seed = 0;
    std::uint32_t moves = 0;
    float play_time = 0.0f;
    std::int32_t plates_left = 0;
    std::uint32_t score = 0;
    bool endless = false;
    // The moves made, in order: replayed by the runner from the same seed, they play the same game.
    std::vector<BotMove> script;
};

class BotRun {
public:
    // Moves in a row without a removal or a new ball after which a game counts as unfinished.
    static constexpr std::uint32_t kStallMoves = 100;

    // Plays one game of the level from `seed` (see `Runner::seedGenerator`), at most `max_moves` moves,
    // on the rules alone. The director must be prepared (`Simulator::prepareDirector`): the runner reads
    // the growth timings from the ball sprites.
    static BotGame playGame(const std::string& level_file, std::uint32_t seed, std::uint32_t max_moves);
    // The same on a runner of either kind (for timing one against the other).
    static BotGame playGame(Runner& runner, const std::string& level_file, std::uint32_t seed,
                            std::uint32_t max_moves);

    // The report line for games played on `level_file` (no line break at the end).
    static std::string report(const std::string& level_file, const std::vector<BotGame>& games);

    // A game's moves as runner commands, one "move X1 Y1 X2 Y2" line each.
    static std::string script(const BotGame& game);

    // Where the report of a level is kept: beside the level file, its name without ".plist.xml" (or
    // the whole name when it does not end so) followed by ".bot.json".
    static std::string reportPath(const std::string& level_file);
};
