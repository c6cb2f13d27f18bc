#pragma once
// A rocket in flight, started by a rocket ball: a board position and a direction of one cell per step.
// It has no picture of its own; the board moves it and fires what it passes.

#include <cstdint>

#include "core/KSObject.h"

class Rocket : public KSObject {
public:
    static Ref<Rocket> initWithX(std::int32_t x, std::int32_t y, std::int32_t vx, std::int32_t vy);

    // One cell further along the direction.
    void step() {
        x_ += vx_;
        y_ += vy_;
    }
    // True once the rocket has left the board.
    bool end() const;
    std::int32_t x() const { return x_; }
    std::int32_t y() const { return y_; }
    std::int32_t vx() const { return vx_; }
    std::int32_t vy() const { return vy_; }

private:
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
    std::int32_t vx_ = 0;
    std::int32_t vy_ = 0;
};
