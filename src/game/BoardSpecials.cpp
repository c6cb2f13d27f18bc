// Special balls acting on the board: the bomb's explosion, rockets in flight and the colour remover.
// Balls they take earn points like any removal with multiplier 1; a locked ball is only unlocked.

#include <algorithm>

#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Rocket.h"

namespace {
constexpr float kRocketStep = 0.05f; // seconds per cell of a rocket's flight
}

void Board::explodeAt(Cell* cell) {
    if (cell == nullptr) {
        return;
    }
    Ref<Cell> keep = cell->self<Cell>();
    explosions += 1;
    const std::uint32_t e = explosions;
    removeBallAt(cell); // the bomb itself

    const auto cx = static_cast<std::int32_t>(cell->x());
    const auto cy = static_cast<std::int32_t>(cell->y());
    for (std::int32_t x = cx - 1; x <= cx + 1; ++x) {
        for (std::int32_t y = cy - 1; y <= cy + 1; ++y) {
            Cell* neighbour = cellAtX(x, y);
            if (neighbour == nullptr) {
                continue;
            }
            if (Ball* ball = neighbour->ball()) {
                Ref<Ball> hold = ball->self<Ball>();
                ball->fire(); // a bomb here explodes in turn, a rocket ball starts its rockets, …
            }
            removeBallAt(neighbour);
        }
    }

    // Every finished explosion sets the counter back to 0, so only the first bomb of a chain sees
    // e − explosions = 1; bombs set off inside a chain start no effect.
    if (explosions == 1) {
        startEffectOnParent("data/effects/explode.xml");
    } else if (static_cast<std::int64_t>(e) - static_cast<std::int64_t>(explosions) == 1) {
        startEffectOnParent("data/effects/explode_big.xml");
    }
    explosions = 0;
    checkWin();
}

void Board::startRocketAt(const Cell* cell, std::int32_t vx, std::int32_t vy) {
    if (cell == nullptr) {
        return;
    }
    rockets_.push_back(Rocket::initWithX(static_cast<std::int32_t>(cell->x()),
                                         static_cast<std::int32_t>(cell->y()), vx, vy));
}

void Board::removeColor(char16_t colour, char16_t colour2, Cell*) {
    KSLog("REMC");
    for (const auto [x, y] : positions()) {
        Cell* cell = cellAtX(x, y);
        if (cell == nullptr || cell->ball() == nullptr) {
            continue;
        }
        const char16_t type = cell->ball()->type();
        if (type == colour || type == colour2) {
            removeBallAt(cell);
        }
    }
    checkWin();
}

void Board::advanceRockets(float dt) {
    rockets_counter += dt;
    if (rockets_counter < kRocketStep || rockets_.empty()) {
        return;
    }
    // Rockets started during this step (by rocket balls they hit) move from the next step on.
    const std::vector<Ref<Rocket>> flying = rockets_;
    std::vector<Rocket*> ended;
    for (const Ref<Rocket>& rocket : flying) {
        rocket->step();
        if (rocket->end()) {
            ended.push_back(rocket.get());
            continue;
        }
        if (Cell* cell = cellAtX(rocket->x(), rocket->y())) {
            if (Ball* ball = cell->ball()) {
                Ref<Ball> hold = ball->self<Ball>();
                ball->fire();
            }
            removeBallAt(cell);
        }
    }
    std::erase_if(rockets_, [&](const Ref<Rocket>& r) {
        return std::find(ended.begin(), ended.end(), r.get()) != ended.end();
    });
    if (rockets_.empty()) {
        checkWin();
    }
    rockets_counter -= kRocketStep;
}
