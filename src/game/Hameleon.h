#pragma once
// The chameleon ball ('8'): it joins any line of plain balls, and plain balls' lines grow through it.

#include "game/Ball.h"

class Hameleon : public Ball {
public:
    void initDefault() { initWithType(u'8'); }
};
