/*
 * Explodes its own cell when its move ends, and refuses to match any ball.
 */
#include "game/Bomb.h"

#include "game/Board.h"
#include "game/Cell.h"

bool Bomb::matchWith(const Ball&) const {
    return false;
}

void Bomb::onMoveEnd() {
    fire();
}

void Bomb::fire() {
    Board* b = board();
    Cell* c = cell();
    if (b != nullptr && c != nullptr) {
        b->explodeAt(c);
    }
}
