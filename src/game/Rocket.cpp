/*
 * Makes a rocket from its cell and direction, and reports it as gone once either coordinate is
 * below 0 or has reached the board's size.
 */
#include "game/Rocket.h"

#include "config.h"

Ref<Rocket> Rocket::initWithX(std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy) {
    auto rocket = KSMake<Rocket>();
    rocket->x_ = x;
    rocket->y_ = y;
    rocket->vx_ = vx;
    rocket->vy_ = vy;
    return rocket;
}

bool Rocket::end() const {
    return x_ < 0 || y_ < 0 || static_cast<std::int64_t>(x_) >= static_cast<std::int64_t>(SIZE_X) ||
           static_cast<std::int64_t>(y_) >= static_cast<std::int64_t>(SIZE_Y);
}
