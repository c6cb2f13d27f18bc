#pragma once
// The bomb ('9'): moved by the player or hit by an explosion or a rocket, it explodes the 3 × 3 block
// around its cell. Moving it does not end a move on the board.

#include "game/Ball.h"

class Bomb : public Ball {
public:
    void initDefault() { initWithType(u'9'); }
};
