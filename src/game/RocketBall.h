#pragma once
// The rocket ball ('h' … 'k'): moved by the player or hit, it starts two rockets from its cell in
// opposite directions (its type chooses the axis) and removes itself.

#include "game/Ball.h"

class RocketBall : public Ball {};
