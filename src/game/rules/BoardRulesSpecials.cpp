// Special balls acting on the board: what a ball does when fired, the bomb's explosion, rockets in
// flight and the colour remover. Balls they take earn points like any removal with multiplier 1; a
// locked ball is only unlocked.

#include <algorithm>

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

void BoardRules::fire(std::int32_t i) {
    if (i < 0 || i >= area() || !cell(i).exists) {
        return;
    }
    const char16_t type = cell(i).ball;
    if (type == u'9') {
        explodeAt(i);
    } else if (BallKind::isRemover(type)) {
        // The remover goes first (a lock over it only opens), then every ball of its colours.
        const BallKind::RemoverColours colours = BallKind::removerColours(type);
        removeBallAt(i);
        removeColor(colours.first, colours.second);
    } else if (BallKind::isRocketBall(type)) {
        const BallKind::RocketDirections d = BallKind::rocketDirections(type);
        startRocketAt(i, d.vx1, d.vy1);
        startRocketAt(i, d.vx2, d.vy2);
        removeBallAt(i);
    }
}

void BoardRules::explodeAt(std::int32_t i) {
    if (i < 0 || i >= area() || !cell(i).exists) {
        return;
    }
    explosions += 1;
    const std::uint32_t e = explosions;
    removeBallAt(i); // the bomb itself

    const std::int32_t cx = xOf(i);
    const std::int32_t cy = yOf(i);
    for (std::int32_t x = cx - 1; x <= cx + 1; ++x) {
        for (std::int32_t y = cy - 1; y <= cy + 1; ++y) {
            if (!inside(x, y) || !cell(index(x, y)).exists) {
                continue;
            }
            const std::int32_t n = index(x, y);
            if (cell(n).ball != 0) {
                fire(n); // a bomb here explodes in turn, a rocket ball starts its rockets, …
            }
            removeBallAt(n);
        }
    }

    // Every finished explosion sets the counter back to 0, so only the first bomb of a chain sees
    // e − explosions = 1; bombs set off inside a chain start no effect.
    ExplosionEffect effect = ExplosionEffect::None;
    if (explosions == 1) {
        effect = ExplosionEffect::Single;
    } else if (static_cast<std::int64_t>(e) - static_cast<std::int64_t>(explosions) == 1) {
        effect = ExplosionEffect::Chain;
    }
    if (listener_ != nullptr) {
        listener_->explosionEnded(effect);
    }
    explosions = 0;
    checkWin();
}

void BoardRules::startRocketAt(std::int32_t i, std::int32_t vx, std::int32_t vy) {
    if (i < 0 || i >= area() || !cell(i).exists) {
        return;
    }
    rockets_.push_back({xOf(i), yOf(i), vx, vy});
}

void BoardRules::removeColor(char16_t colour, char16_t colour2) {
    log("REMC");
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::int32_t i = index(x, y);
            const char16_t type = cell(i).ball;
            if (cell(i).exists && type != 0 && (type == colour || type == colour2)) {
                removeBallAt(i);
            }
        }
    }
    checkWin();
}

void BoardRules::advanceRockets(float dt) {
    rockets_counter += dt;
    if (rockets_counter < kRocketStep || rockets_.empty()) {
        return;
    }
    advanceRocketStep();
    if (rockets_.empty()) {
        checkWin();
    }
    rockets_counter -= kRocketStep;
}

void BoardRules::advanceRocketStep() {
    // Rockets started during this step (by rocket balls they hit) are appended and move from the next
    // step on; none is taken out before the step is over.
    const std::size_t flying = rockets_.size();
    std::vector<bool> ended(flying, false);
    for (std::size_t k = 0; k < flying; ++k) {
        Rocket& rocket = rockets_[k];
        rocket.x += rocket.vx;
        rocket.y += rocket.vy;
        if (!inside(rocket.x, rocket.y)) {
            ended[k] = true;
            continue;
        }
        const std::int32_t i = index(rocket.x, rocket.y);
        if (!cell(i).exists) {
            continue;
        }
        if (cell(i).ball != 0) {
            fire(i); // may start rockets: `rocket` is not used after this
        }
        removeBallAt(i);
    }
    std::size_t kept = 0;
    for (std::size_t k = 0; k < rockets_.size(); ++k) {
        if (k >= flying || !ended[k]) {
            rockets_[kept++] = rockets_[k];
        }
    }
    rockets_.resize(kept);
}
