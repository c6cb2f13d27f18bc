// Move resolution: the landing of the ball sent, the end of a move, the line test, the removal of balls
// with points, plates and money, and the cascade count.

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {
    {0, 1}, {1, 1}, {1, 0}, {1, -1}}; // vertical, diagonal, horizontal, anti-diagonal
constexpr std::size_t kLineRoom = 64; // longer than any line on a 17 × 9 board
} // namespace

void BoardRules::land() {
    if (flight_type == 0) {
        return;
    }
    const char16_t type = flight_type;
    const std::int32_t i = flight_to;
    flight_type = 0;
    flight_to = -1;
    Cell& cell = at(i);
    cell.ball = type;
    cell.ball_under_lock = false;
    if (listener_ != nullptr) {
        listener_->ballLanded(xOf(i), yOf(i), type);
    }
    if (type == u'b') {
        // The freezer holds growth back and goes.
        freeze();
        removeBallAt(i);
    } else if (BallKind::actsOnLanding(type)) {
        fire(i);
    } else {
        log("Ball onMoveEnd called");
        onMoveEnd();
    }
}

void BoardRules::onMoveEnd() {
    time_from_last_turn = 0.0f;
    log("Board onMoveEnd called");
    moves_ += 1;
    if (listener_ != nullptr) {
        listener_->moveEnded();
    }
    if (!removeLines()) {
        grow();
        generateNewBalls(false);
    } else if (fillRate() < resultativeGenerationFillRateLimit()) {
        grow();
        generateNewBalls(true);
    }
    if (moves_ == 3 && !pause_ && listener_ != nullptr) {
        listener_->tutorialDue(endless_ ? "endless" : "plates");
    }
}

std::size_t BoardRules::collectLine(std::int32_t i, std::int32_t dx, std::int32_t dy, char16_t tested,
                                    std::int32_t exclude, std::int32_t* out) const {
    std::size_t n = 0;
    out[n++] = i;
    const std::int32_t cx = xOf(i);
    const std::int32_t cy = yOf(i);
    for (const std::int32_t sign : {1, -1}) {
        for (std::int32_t k = 1; n < kLineRoom; ++k) {
            const std::int32_t px = cx + sign * k * dx;
            const std::int32_t py = cy + sign * k * dy;
            if (!inside(px, py)) {
                break;
            }
            const std::int32_t p = index(px, py);
            const Cell& other = cell(p);
            // No cell, no grown ball, the tested ball itself, or a ball it does not join.
            if (!other.exists || other.ball == 0 || p == exclude || !BallKind::joins(other.ball, tested)) {
                break;
            }
            out[n++] = p;
        }
    }
    return n >= 3 ? n : 0;
}

std::vector<std::int32_t> BoardRules::testLine(std::int32_t i, std::int32_t dx, std::int32_t dy,
                                               char16_t tested, std::int32_t exclude) const {
    if (i < 0 || i >= area() || !cell(i).exists || tested == 0) {
        return {};
    }
    std::int32_t line[kLineRoom];
    const std::size_t n = collectLine(i, dx, dy, tested, exclude, line);
    return std::vector<std::int32_t>(line, line + n);
}

void BoardRules::findLines() {
    // The grown balls on a grid with a border of empty positions, so that a walk along a line needs no
    // bounds checks: position (x, y) is at (y + 1) × (width + 2) + x + 1. Every ball's type is a
    // character of the ball table, below 128 (BallKind::makesBall).
    const std::int32_t stride = width_ + 2;
    padded_balls.assign(static_cast<std::size_t>(stride * (height_ + 2)), 0);
    for (std::int32_t y = 0; y < height_; ++y) {
        const Cell* row = &cells_[static_cast<std::size_t>(y * width_)];
        std::uint8_t* out = &padded_balls[static_cast<std::size_t>((y + 1) * stride + 1)];
        for (std::int32_t x = 0; x < width_; ++x) {
            out[x] = row[x].exists && row[x].ball < 128 ? static_cast<std::uint8_t>(row[x].ball) : 0;
        }
    }
    const std::uint8_t* grid = padded_balls.data();
    std::int32_t offsets[4];
    for (int k = 0; k < 4; ++k) {
        offsets[k] = kDirections[k][1] * stride + kDirections[k][0];
    }
    const auto cell_of = [&](std::int32_t p) { return (p / stride - 1) * width_ + p % stride - 1; };
    const BallKind::JoinRow* join_table = BallKind::joinsTable();

    // Every line through every grown ball, in the scan order, each as: the ball's cell, then the
    // cells forward, then the cells backward (as `testLine` has it).
    found_cells.clear();
    std::int32_t line[kLineRoom];
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::int32_t p = (y + 1) * stride + x + 1;
            if (grid[p] == 0) {
                continue;
            }
            const bool* joins = join_table[grid[p]];
            for (const std::int32_t off : offsets) {
                // Most balls have no partner beside them.
                if (!joins[grid[p + off]] && !joins[grid[p - off]]) {
                    continue;
                }
                std::size_t n = 0;
                line[n++] = y * width_ + x;
                for (std::int32_t q = p + off; joins[grid[q]] && n < kLineRoom; q += off) {
                    line[n++] = cell_of(q);
                }
                for (std::int32_t q = p - off; joins[grid[q]] && n < kLineRoom; q -= off) {
                    line[n++] = cell_of(q);
                }
                if (n >= 3) {
                    found_cells.insert(found_cells.end(), line, line + n);
                }
            }
        }
    }
}

bool BoardRules::removeLines() {
    findLines();

    // Each cell once, in the order first found.
    if (cell_stamps.size() != static_cast<std::size_t>(area()) || ++stamp == 0) {
        cell_stamps.assign(static_cast<std::size_t>(area()), 0);
        stamp = 1;
    }
    distinct_cells.clear();
    for (const std::int32_t i : found_cells) {
        std::uint32_t& mark = cell_stamps[static_cast<std::size_t>(i)];
        if (mark != stamp) {
            mark = stamp;
            distinct_cells.push_back(i);
        }
    }
    const auto n = static_cast<std::uint32_t>(distinct_cells.size());
    const std::uint32_t m = n <= 3 ? 1 : n == 4 ? 2 : 3;
    // Removals report to the listener, which must not change the board: the list stays as found.
    for (std::size_t k = 0; k < distinct_cells.size(); ++k) {
        removeBallAt(distinct_cells[k], m);
    }
    log("REMOVED: %i score mult: %i", n, m);

    const std::uint32_t paid_at = cascade_;
    if (n >= 5) {
        // A big removal uses the current factor and does not raise it.
    } else if (n >= 1) {
        log("CASCADE: %i", cascade_);
        if (cascade_ <= 4) {
            cascade_ += 1;
        }
    } else if (!delayed_remove_lines) {
        cascade_ = 0;
    }
    if (listener_ != nullptr) {
        listener_->linesChecked(n, paid_at);
    }
    checkWin();
    return n != 0;
}

void BoardRules::removeBallAt(std::int32_t i, std::uint32_t multiplier) {
    if (i < 0 || i >= area()) {
        return;
    }
    Cell& c = at(i);
    if (!c.exists || c.ball == 0) {
        return;
    }
    if (c.locked) {
        // The first removal only opens the lock; the ball stays.
        c.locked = false;
        c.ball_under_lock = false;
        c.next_under_lock = false;
        if (listener_ != nullptr) {
            listener_->cellUnlocked(xOf(i), yOf(i));
        }
        return;
    }
    BallRemoval removal;
    removal.x = xOf(i);
    removal.y = yOf(i);
    removal.type = c.ball;
    if (c.plates > 0) {
        c.plates -= 1;
        removal.plate_lifted = true;
        // The first plate of two pays 10, the last one 1.
        removal.money = c.plates == 0 ? 1u : c.plates == 1 ? 10u : 0u;
        addMoney(removal.money);
    }
    removal.plates = c.plates;
    c.ball = 0;
    c.ball_under_lock = false;

    std::uint32_t points = multiplier * 10u * (cascade_ + 1u);
    if (removal.plate_lifted) {
        points += 10;
    }
    score_ += points;
    removal.points = points;
    if (listener_ != nullptr) {
        listener_->ballRemoved(removal);
    }
}
