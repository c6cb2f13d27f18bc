/*
 * Tells the board to freeze when its move ends, then removes itself from its cell.
 */
#include "game/Freeze.h"

#include "game/Board.h"
#include "game/Cell.h"

bool Freeze::matchWith(const Ball&) const {
    return false;
}

void Freeze::onMoveEnd() {
    Board* b = board();
    if (b == nullptr) {
        return;
    }
    b->freeze();
    if (Cell* c = cell()) {
        b->removeBallAt(c);
    }
}
