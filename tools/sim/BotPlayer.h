#pragma once
// The bot's choice of a move: a simple player that estimates how hard a level is.
//
// Order of preference:
//  1. a move that completes a line at once: the hint search's best move (`Board::findBestTurn`), or a
//     chameleon completing a line of plain balls (which the hint search, testing lines from the
//     moving ball, does not see), whichever is worth more;
//  2. a special ball that acts on landing (bomb, colour remover, rocket ball, freezer), when what it
//     would clear is worth more than the best line, or worth at least `kSpecialWorth` when there is
//     no line. A freezer is always worth that much (two growth steps held back, no move counted);
//     leaving a plated cell counts as a plate. A special ball that would take the last grown balls
//     is kept: its move ends no move, so the waiting new balls would never grow;
//  3. otherwise a move that keeps the board open: a ball goes where it starts a line (a neighbour of
//     its colour along a direction with room for three), preferring plated cells, without breaking
//     the line it stands in now and without walling off free cells. A bad ball is moved only off a
//     plate.
// Values of kinds 1 and 2 count the cells cleared plus their plates, as the hint search does. Ties
// go to the first ball and target in scan order (x, then y), so the bot is deterministic and never
// draws from the game's random generator.

#include <cstdint>
#include <optional>

class BoardRules;

struct BotMove {
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
};

class BotPlayer {
public:
    // What a special ball must clear (cells plus plates) before the bot spends it on an open board.
    static constexpr double kSpecialWorth = 3.0;

    // The bot's move on a board that is idle; none when no ball can be moved anywhere.
    static std::optional<BotMove> choose(BoardRules& board);
};
