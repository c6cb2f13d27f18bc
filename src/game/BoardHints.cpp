// Hints on screen: the rules' search for the best move (rules/BoardRulesHints.cpp) as a move of cells,
// and its display: the ball to move takes the state "hint" and the cells of its path get a marker.

#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/Turn.h"

// A negative `from` means the search found no move. Callers get null for that, and also when
// either end has no cell on screen.
Ref<Turn> Board::turnOf(const BoardRules::BestMove& move, const std::vector<std::int32_t>& path) const {
    if (move.from < 0) {
        return nullptr;
    }
    Cell* from = cellAtX(rules_.xOf(move.from), rules_.yOf(move.from));
    Cell* to = cellAtX(rules_.xOf(move.to), rules_.yOf(move.to));
    if (from == nullptr || to == nullptr) {
        return nullptr;
    }
    return Turn::initFrom(from->self<Cell>(), to->self<Cell>(), pathOf(path), move.value);
}

Ref<Turn> Board::findBestPossibleTurnFor(Ball* ball) {
    Cell* origin = ball != nullptr ? ball->cell() : nullptr;
    // Only a grown ball standing on this board qualifies. A ball still waiting to grow fails the
    // last test, because ball() returns the grown one.
    if (origin == nullptr || origin->board() != this || origin->ball() != ball) {
        return nullptr;
    }
    // `steps` is a buffer shared by the board's searches. The next search overwrites it, so it is
    // turned into a Path straight away.
    const BoardRules::BestMove move = rules_.findBestTurnFor(static_cast<std::int32_t>(origin->x()),
                                                             static_cast<std::int32_t>(origin->y()), &steps);
    return turnOf(move, steps);
}

Ref<Turn> Board::findPossibleTurns() {
    const float started = clock_ ? clock_() : 0.0f;
    Ref<Turn> best = findBestTurn();
    // Without a move the present highlights stay as they are. With one, highlighted_ keeps frame()
    // from searching again while the hint is shown.
    if (best) {
        clearHighlights();
        highlighted_ = true;
        highlightTurn(*best);
    }
    KSLog("findPossibleTurns finished in %f s", (clock_ ? clock_() : 0.0f) - started);
    return best;
}

Ref<Turn> Board::findBestTurn() {
    const BoardRules::BestMove move = rules_.findBestTurn(&steps);
    return turnOf(move, steps);
}

// The two parts are independent: the path is still marked when the start cell holds no ball, and a
// turn without a path still sets the ball's state.
void Board::highlightTurn(const Turn& turn) {
    Cell* from = turn.fromCell();
    if (from != nullptr && from->ball() != nullptr) {
        hint_ball = from->ball()->self<Ball>();
        from->ball()->setState("hint");
    }
    if (turn.path() == nullptr) {
        return;
    }
    for (const Ref<Cell>& step : turn.path()->cells()) {
        addHighlightMarker(step.get(), "data/gfx/board/turn_path.sprite.xml");
    }
}
