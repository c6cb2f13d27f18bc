#pragma once
// The bad ball ('a'): it never forms a line and leaves the board only through a bomb or a rocket.

#include "game/Ball.h"

class Badball : public Ball {
public:
    void initDefault() { initWithType(u'a'); }
};
