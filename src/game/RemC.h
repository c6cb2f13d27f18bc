#pragma once
// The colour remover ('c' … 'g'): moved by the player or hit, it removes itself and then every ball of
// its two colours.

#include "game/Ball.h"

class RemC : public Ball {
public:
    void initWithType(char16_t type, char16_t ball_type, char16_t ball_type2);
    char16_t ballType() const { return ball_type; }
    char16_t ballType2() const { return ball_type2; }

private:
    char16_t ball_type = u'0';
    char16_t ball_type2 = u'0';
};
