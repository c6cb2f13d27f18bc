#pragma once
// The freezer ('b'): moved by the player, it holds back ball growth for the next two growth steps and
// disappears. Hit by an explosion or a rocket it is simply removed.

#include "game/Ball.h"

class Freeze : public Ball {
public:
    void initDefault() { initWithType(u'b'); }
};
