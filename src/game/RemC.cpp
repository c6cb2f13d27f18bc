/*
 * Keeps the remover's two colours beside the type handed to `Ball`.
 */
#include "game/RemC.h"

void RemC::initWithType(char16_t type, char16_t colour, char16_t colour2) {
    Ball::initWithType(type);
    ball_type = colour;
    ball_type2 = colour2;
}
