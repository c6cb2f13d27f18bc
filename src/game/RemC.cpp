#include "game/RemC.h"

#include "game/Board.h"
#include "game/Cell.h"

void RemC::initWithType(char16_t type, char16_t colour, char16_t colour2) {
    Ball::initWithType(type);
    ball_type = colour;
    ball_type2 = colour2;
}

bool RemC::matchWith(const Ball&) const {
    return false;
}

void RemC::onMoveEnd() {
    fire();
}

void RemC::fire() {
    Board* b = board();
    Cell* c = cell();
    if (b == nullptr || c == nullptr) {
        return;
    }
    Ref<Cell> keep = c->self<Cell>();
    b->removeBallAt(c);
    b->removeColor(ball_type, ball_type2, c);
}
