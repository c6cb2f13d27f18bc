/*
 * Turns a level and a seed into a bot game, and a list of games into text. The game loop asks
 * `BotPlayer` for a move, has the runner carry it out, records it and compares the board before
 * and after to notice a game that goes nowhere. The runner owns the board; `BotGame` copies its
 * final figures once the loop is over, and the summary is built from those copies.
 */
#include "BotRun.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "FastRunner.h"
#include "core/KSJson.h"
#include "core/KSLog.h"

namespace {

// Negative plate counts are taken as 0, so one such cell cannot cancel another's plates: 2, -1 and
// 1 give 3.
std::int32_t platesLeft(const BoardRules& board) {
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < board.area(); ++i) {
        if (board.cell(i).exists) {
            sum += std::max(0, board.cell(i).plates);
        }
    }
    return sum;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty, or the even case
// would index before its start. For 3, 5, 9 and 12 the middle pair gives 7.
template <class T> double median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? static_cast<double>(values[n / 2])
                      : (static_cast<double>(values[n / 2 - 1]) + static_cast<double>(values[n / 2])) / 2.0;
}

// A number as JSON: at most `decimals` decimals, no trailing zeros.
std::string number(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // Without a point nothing is trimmed, or 100 with no decimals would shrink to 1. With three
    // decimals, 0.500 becomes 0.5 and 2.000 becomes 2.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text;
}

char endLetter(BotGame::End end) {
    switch (end) {
    case BotGame::End::Won:
        return 'W';
    case BotGame::End::Lost:
        return 'L';
    case BotGame::End::Stuck:
        return 'S';
    case BotGame::End::Unfinished:
        break;
    }
    return 'U';
}

} // namespace

BotGame BotRun::playGame(const std::string& level_file, std::uint32_t seed, std::uint32_t max_moves) {
    // A stream without a buffer drops what is written to it.
    std::ostream silent(nullptr);
    FastRunner runner(silent);
    return playGame(runner, level_file, seed, max_moves);
}

BotGame BotRun::playGame(Runner& runner, const std::string& level_file, std::uint32_t seed,
                         std::uint32_t max_moves) {
    runner.load(level_file, seed);
    BoardRules& board = runner.rules();

    BotGame game;
    game.seed = seed;
    game.endless = board.endless();
    std::uint32_t quiet_moves = 0;
    while (board.levelEnd() == BoardRules::LevelEnd::None) {
        // Leaving here keeps the default end, Unfinished. The limit counts accepted moves, so it
        // holds even where the board's own move count stands still.
        if (game.script.size() >= max_moves || quiet_moves >= kStallMoves) {
            break;
        }
        const std::optional<BotMove> move = BotPlayer::choose(board);
        if (!move) {
            game.end = BotGame::End::Stuck;
            break;
        }
        const std::uint32_t score = board.score();
        const std::uint32_t turn = board.turn();
        if (!runner.play(move->x1, move->y1, move->x2, move->y2)) {
            // The bot only picks moves that a person could make; a refusal would repeat for ever.
            KSLog("bot: move %i %i %i %i was refused", move->x1, move->y1, move->x2, move->y2);
            game.end = BotGame::End::Stuck;
            break;
        }
        game.script.push_back(*move);
        // A change in either the score or the turn restarts the count.
        quiet_moves = board.score() == score && board.turn() == turn ? quiet_moves + 1 : 0;
    }
    if (board.levelEnd() == BoardRules::LevelEnd::Won) {
        game.end = BotGame::End::Won;
    } else if (board.levelEnd() == BoardRules::LevelEnd::Lost) {
        game.end = BotGame::End::Lost;
    }
    game.moves = board.moves();
    game.play_time = board.playTime();
    game.plates_left = platesLeft(board);
    game.score = board.score();
    return game;
}

std::string BotRun::report(const std::string& level_file, const std::vector<BotGame>& games) {
    std::vector<std::uint32_t> win_moves;
    std::vector<float> win_times;
    std::vector<std::uint32_t> scores;
    std::string plates_left;
    std::string ends;
    std::uint32_t losses = 0;
    for (const BotGame& game : games) {
        ends += endLetter(game.end);
        scores.push_back(game.score);
        if (game.end == BotGame::End::Won) {
            win_moves.push_back(game.moves);
            win_times.push_back(game.play_time);
        } else if (game.end == BotGame::End::Lost) {
            // The counter is raised while the separator is chosen, so the first loss gets none:
            // losses with 4 and 7 plates give `4, 7`.
            plates_left += (losses++ == 0 ? "" : ", ") + std::to_string(game.plates_left);
        }
    }
    const std::size_t n = games.size();
    const std::size_t wins = win_moves.size();
    const bool endless = n > 0 && games.front().endless;
    // Stuck games are part of `unfinished` here and told apart only in `ends`. 3 wins in 8 games
    // give a rate of 0.375. The checks on `wins` and `n` keep empty lists away from `median`.
    return KSFormat("{\"level\": %@, \"games\": %u, \"first_seed\": %u, \"endless\": %s, \"wins\": %u, "
                    "\"losses\": %u, \"unfinished\": %u, \"win_rate\": %@, \"median_moves\": %@, "
                    "\"median_time\": %@, \"median_score\": %@, \"plates_left\": [%@], \"ends\": %@}",
                    KSJsonString(level_file), n, n > 0 ? games.front().seed : 0u, endless ? "true" : "false",
                    wins, losses, n - wins - losses, number(n > 0 ? static_cast<double>(wins) / n : 0.0, 3),
                    wins > 0 ? number(median(win_moves), 1) : std::string("null"),
                    wins > 0 ? number(median(win_times), 1) : std::string("null"),
                    n > 0 ? number(median(scores), 1) : std::string("null"), plates_left, KSJsonString(ends));
}

std::string BotRun::script(const BotGame& game) {
    std::string text;
    for (const BotMove& m : game.script) {
        text += KSFormat("move %i %i %i %i\n", m.x1, m.y1, m.x2, m.y2);
    }
    return text;
}

std::string BotRun::reportPath(const std::string& level_file) {
    static constexpr std::string_view kSuffix = ".plist.xml";
    std::string base = level_file;
    // The strict comparison keeps the subtraction from wrapping and leaves a name that is only the
    // suffix whole. `levels/a.plist.xml` loses 10 of its 18 characters and becomes
    // `levels/a.bot.json`.
    if (base.size() > kSuffix.size() &&
        base.compare(base.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        base.resize(base.size() - kSuffix.size());
    }
    return base + ".bot.json";
}
