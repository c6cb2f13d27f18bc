#include "BotPlayer.h"

#include <algorithm>
#include <vector>

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {

constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
constexpr std::int32_t kNone = -1;

// How many of the best open-board moves are checked for walling off free cells, and how much a move
// pays for it: the loss of "openness" (the sum of the squared sizes of the free regions over the
// number of free cells: the expected area a ball can reach) relative to the free cells.
constexpr std::size_t kOpennessChecks = 4;
constexpr double kOpennessWeight = 8.0;

bool isActingSpecial(char16_t type) {
    return type == u'9' || type == u'b' || (type >= u'c' && type <= u'k');
}

// The board as the bot sees it: one entry per position, row-major.
class Snapshot {
public:
    explicit Snapshot(const BoardRules& board) : width(board.width()), height(board.height()) {
        const std::size_t area = static_cast<std::size_t>(width * height);
        cells.assign(area, 0);
        locked.assign(area, 0);
        balls.assign(area, 0);
        plates.assign(area, 0);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const BoardRules::Cell* cell = board.cellAt(x, y);
                const std::size_t i = index(x, y);
                if (cell != nullptr) {
                    cells[i] = 1;
                    locked[i] = cell->locked ? 1 : 0;
                    balls[i] = cell->ball;
                    plates[i] = cell->plates;
                    free_cells += cell->ball == 0 ? 1 : 0;
                    grown_balls += cell->ball != 0 ? 1 : 0;
                }
            }
        }
        region = regions(kNone, kNone, &region_size);
    }

    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y * width + x);
    }
    bool exists(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && cells[index(x, y)] != 0;
    }
    // The grown ball's type at a position (0 for none), with the cell `vacated` taken as empty (the
    // moving ball has left it).
    char16_t ballAt(std::size_t i, std::int32_t vacated) const {
        return static_cast<std::int32_t>(i) == vacated ? 0 : balls[i];
    }
    bool freeAt(std::int32_t x, std::int32_t y, std::int32_t vacated, std::int32_t filled) const {
        if (!exists(x, y)) {
            return false;
        }
        const auto i = static_cast<std::int32_t>(index(x, y));
        return i != filled && ballAt(static_cast<std::size_t>(i), vacated) == 0;
    }

    // Regions of free cells (4-connected, numbered from 0; kNone where not free), with `vacated`
    // counted free and `filled` counted taken. Sizes per region into `sizes` when given.
    std::vector<std::int32_t> regions(std::int32_t vacated, std::int32_t filled,
                                      std::vector<std::int32_t>* sizes) const {
        std::vector<std::int32_t> result(cells.size(), kNone);
        std::vector<std::int32_t> pending;
        std::int32_t next = 0;
        if (sizes != nullptr) {
            sizes->clear();
        }
        for (std::int32_t start = 0; start < static_cast<std::int32_t>(cells.size()); ++start) {
            if (result[static_cast<std::size_t>(start)] != kNone ||
                !freeAt(start % width, start / width, vacated, filled)) {
                continue;
            }
            std::int32_t size = 0;
            result[static_cast<std::size_t>(start)] = next;
            pending.assign(1, start);
            while (!pending.empty()) {
                const std::int32_t i = pending.back();
                pending.pop_back();
                ++size;
                for (const auto& step : kSteps) {
                    const std::int32_t nx = i % width + step[0];
                    const std::int32_t ny = i / width + step[1];
                    if (!freeAt(nx, ny, vacated, filled)) {
                        continue;
                    }
                    const std::size_t n = index(nx, ny);
                    if (result[n] == kNone) {
                        result[n] = next;
                        pending.push_back(static_cast<std::int32_t>(n));
                    }
                }
            }
            if (sizes != nullptr) {
                sizes->push_back(size);
            }
            ++next;
        }
        return result;
    }

    // Expected free area a ball can reach after `vacated` empties and `filled` fills.
    double openness(std::int32_t vacated, std::int32_t filled) const {
        std::vector<std::int32_t> sizes;
        regions(vacated, filled, &sizes);
        double sum = 0.0;
        std::int32_t total = 0;
        for (std::int32_t s : sizes) {
            sum += static_cast<double>(s) * s;
            total += s;
        }
        return total > 0 ? sum / total : 0.0;
    }

    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> cells;  // 1 where the level has a cell
    std::vector<std::uint8_t> locked; // 1 where the cell is locked
    std::vector<char16_t> balls;      // grown balls' types, 0 for none
    std::vector<std::int32_t> plates;
    std::vector<std::int32_t> region;
    std::vector<std::int32_t> region_size;
    std::int32_t free_cells = 0;
    std::int32_t grown_balls = 0;
};

// One direction through a target: the balls that would join a line with `reference` on both sides,
// their plates, the room for a line (those balls, the target and the free cells beyond, up to four
// each side) and partners one free cell away.
struct LineScan {
    std::int32_t matched = 0;
    std::int32_t plates = 0;
    std::int32_t room = 1;
    std::int32_t gaps = 0;
};

LineScan scanLine(const Snapshot& s, char16_t reference, std::int32_t tx, std::int32_t ty, std::int32_t dx,
                  std::int32_t dy, std::int32_t vacated) {
    LineScan scan;
    // The moving ball stands on `vacated`, which reads empty, so it never joins its own line.
    auto joins = [&](std::int32_t x, std::int32_t y) {
        if (!s.exists(x, y)) {
            return false;
        }
        const char16_t n = s.ballAt(s.index(x, y), vacated);
        return n != 0 && BallKind::joins(n, reference);
    };
    for (const std::int32_t side : {1, -1}) {
        std::int32_t k = 1;
        std::int32_t matched = 0;
        while (joins(tx + side * k * dx, ty + side * k * dy)) {
            scan.plates += s.plates[s.index(tx + side * k * dx, ty + side * k * dy)];
            ++matched;
            ++k;
        }
        std::int32_t free_run = 0;
        while (free_run < 4 && s.freeAt(tx + side * k * dx, ty + side * k * dy, vacated, kNone)) {
            ++free_run;
            ++k;
        }
        if (matched == 0 && free_run >= 1 && joins(tx + side * 2 * dx, ty + side * 2 * dy)) {
            ++scan.gaps;
        }
        scan.matched += matched;
        scan.room += matched + free_run;
    }
    return scan;
}

// The best line through (tx, ty) that `moving` would be part of there, over the four directions. A
// chameleon joins any plain colour, so for it every neighbouring ball is tried as the line's colour.
LineScan bestLineAt(const Snapshot& s, char16_t moving, std::int32_t tx, std::int32_t ty,
                    std::int32_t vacated, double* setup_score) {
    LineScan best;
    double setup = 0.0;
    for (const auto& d : kDirections) {
        LineScan direction_best;
        auto consider = [&](char16_t reference) {
            const LineScan scan = scanLine(s, reference, tx, ty, d[0], d[1], vacated);
            if (scan.matched > direction_best.matched ||
                (scan.matched == direction_best.matched && scan.room > direction_best.room)) {
                direction_best = scan;
            }
        };
        consider(moving);
        if (moving == u'8') {
            for (const std::int32_t side : {1, -1}) {
                const std::int32_t x = tx + side * d[0];
                const std::int32_t y = ty + side * d[1];
                if (!s.exists(x, y)) {
                    continue;
                }
                const char16_t n = s.ballAt(s.index(x, y), vacated);
                if (n != 0 && BallKind::joins(moving, n)) {
                    consider(n);
                }
            }
        }
        if (direction_best.room >= 3) {
            setup += 2.0 * direction_best.matched * direction_best.matched + 0.75 * direction_best.gaps;
        }
        if (direction_best.matched > best.matched) {
            best = direction_best;
        }
    }
    if (setup_score != nullptr) {
        *setup_score = setup;
    }
    return best;
}

// What an acting special ball would do: cells cleared plus plates, and how many balls it takes off.
struct Effect {
    double worth = 0.0;
    std::int32_t removed = 0;

    // One hit on a position: a ball removed (and its plate) or a lock opened.
    void hit(const Snapshot& s, std::size_t i, std::int32_t vacated) {
        if (s.ballAt(i, vacated) == 0) {
            return;
        }
        if (s.locked[i] != 0) {
            worth += 1.0;
            return;
        }
        worth += 1.0 + (s.plates[i] > 0 ? 1.0 : 0.0);
        ++removed;
    }
};

// What an acting special ball does when moved from `o` to `t` (its own removal takes a plate off `t`).
Effect specialEffect(const Snapshot& s, char16_t type, std::int32_t o, std::int32_t t) {
    const std::int32_t tx = t % s.width;
    const std::int32_t ty = t / s.width;
    Effect effect;
    // Leaving a plated cell opens it to lines again.
    effect.worth = (s.plates[static_cast<std::size_t>(t)] > 0 ? 1.0 : 0.0) +
                   (s.plates[static_cast<std::size_t>(o)] > 0 ? 1.0 : 0.0);
    if (type == u'9') {
        for (std::int32_t x = tx - 1; x <= tx + 1; ++x) {
            for (std::int32_t y = ty - 1; y <= ty + 1; ++y) {
                if ((x != tx || y != ty) && s.exists(x, y)) {
                    effect.hit(s, s.index(x, y), o);
                }
            }
        }
    } else if (type == u'b') {
        // Two growth steps without new balls, at no cost: a move of its own counts no move.
        effect.worth += BotPlayer::kSpecialWorth;
    } else if (type >= u'c' && type <= u'g') {
        const BallKind::RemoverColours remover = BallKind::removerColours(type);
        for (std::size_t i = 0; i < s.balls.size(); ++i) {
            const char16_t n = s.ballAt(i, o);
            if (n != 0 && (n == remover.first || n == remover.second)) {
                effect.hit(s, i, o);
            }
        }
    } else if (type >= u'h' && type <= u'k') {
        static constexpr std::int32_t kRays[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        const auto& ray = kRays[type - u'h'];
        for (const std::int32_t side : {1, -1}) {
            for (std::int32_t k = 1;; ++k) {
                const std::int32_t x = tx + side * k * ray[0];
                const std::int32_t y = ty + side * k * ray[1];
                if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
                    break;
                }
                if (s.exists(x, y)) {
                    effect.hit(s, s.index(x, y), o);
                }
            }
        }
    }
    return effect;
}

struct Candidate {
    double value = 0.0;
    std::int32_t from = kNone;
    std::int32_t to = kNone;
};

BotMove toMove(const Snapshot& s, std::int32_t from, std::int32_t to) {
    return BotMove{from % s.width, from / s.width, to % s.width, to / s.width};
}

} // namespace

std::optional<BotMove> BotPlayer::choose(BoardRules& board) {
    const Snapshot s(board);

    Candidate line; // the best move that completes a line
    if (const BoardRules::BestMove turn = board.findBestTurn(); turn.from >= 0) {
        line.value = turn.value;
        line.from = turn.from;
        line.to = turn.to;
    }
    Candidate special;                 // the best acting special ball
    std::vector<Candidate> open_moves; // moves that keep the board open, in scan order
    std::vector<Candidate> fallback;   // any possible move, for a board where nothing else is left

    const auto area = static_cast<std::int32_t>(s.cells.size());
    std::vector<char> reachable_region;
    for (std::int32_t x = 0; x < s.width; ++x) {
        for (std::int32_t y = 0; y < s.height; ++y) {
            const auto o = static_cast<std::int32_t>(s.index(x, y));
            const char16_t type = s.balls[static_cast<std::size_t>(o)];
            if (type == 0 || s.locked[static_cast<std::size_t>(o)] != 0) {
                continue;
            }
            // The regions of free cells next to the ball are where it can go.
            reachable_region.assign(s.region_size.size(), 0);
            bool any = false;
            for (const auto& step : kSteps) {
                const std::int32_t nx = x + step[0];
                const std::int32_t ny = y + step[1];
                if (s.exists(nx, ny) && s.region[s.index(nx, ny)] != kNone) {
                    reachable_region[static_cast<std::size_t>(s.region[s.index(nx, ny)])] = 1;
                    any = true;
                }
            }
            if (!any) {
                continue;
            }
            double origin_loss = 0.0;
            if (!isActingSpecial(type) && type != u'a') {
                double setup = 0.0;
                bestLineAt(s, type, x, y, kNone, &setup);
                const std::int32_t p = s.plates[static_cast<std::size_t>(o)];
                origin_loss = setup * (1.0 + p) + 0.5 * p;
            }
            for (std::int32_t t = 0; t < area; ++t) {
                const std::int32_t r = s.region[static_cast<std::size_t>(t)];
                if (r == kNone || reachable_region[static_cast<std::size_t>(r)] == 0) {
                    continue;
                }
                const std::int32_t tx = t % s.width;
                const std::int32_t ty = t / s.width;
                const std::int32_t target_plates = s.plates[static_cast<std::size_t>(t)];
                if (fallback.empty()) {
                    fallback.push_back({0.0, o, t});
                }
                if (isActingSpecial(type)) {
                    // A special ball that would take the last grown balls is kept: its move ends no
                    // move, so the waiting new balls would never grow and nothing could move again.
                    const Effect effect = specialEffect(s, type, o, t);
                    if (effect.worth > special.value && s.grown_balls - 1 - effect.removed > 0) {
                        special = {effect.worth, o, t};
                    }
                    continue;
                }
                if (type == u'a') {
                    const std::int32_t p = s.plates[static_cast<std::size_t>(o)];
                    if (p > 0 && target_plates == 0) {
                        open_moves.push_back({2.0 * p, o, t});
                    }
                    continue;
                }
                double setup = 0.0;
                const LineScan best = bestLineAt(s, type, tx, ty, o, &setup);
                if (type == u'8' && best.matched >= 2) {
                    // A chameleon completing a line: valued as the hint search values a line.
                    const double value = best.matched + 1 + best.plates + target_plates -
                                         s.plates[static_cast<std::size_t>(o)];
                    if (value > line.value) {
                        line = {value, o, t};
                    }
                }
                const double gain = setup * (1.0 + target_plates) + 0.5 * target_plates;
                open_moves.push_back({gain - origin_loss, o, t});
            }
        }
    }

    if (line.from != kNone || special.from != kNone) {
        if (special.from != kNone && special.value > line.value) {
            return toMove(s, special.from, special.to);
        }
        if (line.from != kNone) {
            return toMove(s, line.from, line.to);
        }
        if (special.value >= kSpecialWorth || open_moves.empty()) {
            return toMove(s, special.from, special.to);
        }
    }
    if (open_moves.empty()) {
        if (fallback.empty()) {
            return std::nullopt;
        }
        return toMove(s, fallback.front().from, fallback.front().to);
    }

    // The best few by value (scan order among equals) are checked for walling off free cells.
    std::vector<std::size_t> order(open_moves.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const std::size_t checks = std::min(kOpennessChecks, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(checks), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          return open_moves[a].value > open_moves[b].value ||
                                 (open_moves[a].value == open_moves[b].value && a < b);
                      });
    const double open_now = s.openness(kNone, kNone);
    const double free_cells = std::max(1, s.free_cells);
    std::size_t chosen = order.front();
    double chosen_value = 0.0;
    for (std::size_t k = 0; k < checks; ++k) {
        const Candidate& c = open_moves[order[k]];
        const double loss = std::max(0.0, open_now - s.openness(c.from, c.to)) / free_cells;
        const double value = c.value - kOpennessWeight * loss;
        if (k == 0 || value > chosen_value) {
            chosen = order[k];
            chosen_value = value;
        }
    }
    return toMove(s, open_moves[chosen].from, open_moves[chosen].to);
}
