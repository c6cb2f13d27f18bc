/*
 * Turns the end of the ball's move into two rockets leaving its cell in opposite directions, then
 * takes the ball off the board. It matches no other ball.
 */
#include "game/RocketBall.h"

#include "game/Board.h"
#include "game/Cell.h"

bool RocketBall::matchWith(const Ball&) const {
    return false;
}

void RocketBall::onMoveEnd() {
    fire();
}

void RocketBall::fire() {
    Board* b = board();
    Cell* c = cell();
    if (b == nullptr || c == nullptr) {
        return;
    }
    struct Directions {
        int vx1, vy1, vx2, vy2;
    };
    Directions d{-1, 0, 1, 0}; // 'h': left and right
    switch (type()) {
    case u'i':
        d = {0, -1, 0, 1}; // up and down
        break;
    case u'j':
        d = {-1, -1, 1, 1}; // up-left and down-right
        break;
    case u'k':
        d = {1, -1, -1, 1}; // up-right and down-left
        break;
    default:
        break;
    }
    // This reference keeps the cell alive through the three calls, whatever they release.
    Ref<Cell> keep = c->self<Cell>();
    b->startRocketAt(c, d.vx1, d.vy1);
    b->startRocketAt(c, d.vx2, d.vy2);
    b->removeBallAt(c);
}
