// Special balls on screen: the rules' explosions, rockets and colour removers (rules/BoardRulesSpecials.cpp)
// at the board's cells, and the pictures of an explosion. Rockets have no picture of their own.

#include "game/Board.h"

void Board::explodeAt(Cell* cell) {
    const std::int32_t i = indexOf(cell);
    if (i >= 0) {
        rules_.explodeAt(i);
    }
}

void Board::startRocketAt(const Cell* cell, std::int32_t vx, std::int32_t vy) {
    const std::int32_t i = indexOf(cell);
    if (i >= 0) {
        rules_.startRocketAt(i, vx, vy);
    }
}

void Board::removeColor(char16_t colour, char16_t colour2, Cell*) {
    rules_.removeColor(colour, colour2);
}

void Board::explosionEnded(ExplosionEffect effect) {
    if (effect == ExplosionEffect::Single) {
        startEffectOnParent("data/effects/explode.xml");
    } else if (effect == ExplosionEffect::Chain) {
        startEffectOnParent("data/effects/explode_big.xml");
    }
}
