// Hints: the search for the most valuable move that completes a line at once.
//
// For every ball, every cell without a grown ball is a candidate target; its value is the number of
// distinct cells of the lines the ball would complete there, plus their plates, minus the plates of
// the cell the ball leaves. A ball's best target is the first one in scan order (x, then y) with the
// highest value that it can reach; the best move is the first ball's (same order) with the highest
// value.
//
// The search works on a snapshot taken once per search (the board does not change while it runs): the
// regions of free cells (4-connected, numbered; −1 where not free), the free cells in scan order, and
// per tested ball type which positions' balls would join its line (joining depends only on the two
// types). A path exists exactly when the target's region touches the ball's cell, so only the winning
// move needs a path search.

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
} // namespace

void BoardRules::prepareHintSearch() {
    const auto n = static_cast<std::size_t>(area());
    hint_types.clear();
    hint_match.clear();

    hint_regions.assign(n, -1);
    std::int16_t next_region = 0;
    for (std::int32_t start = 0; start < area(); ++start) {
        if (hint_regions[static_cast<std::size_t>(start)] != -1 || spaceIsBlocked(xOf(start), yOf(start))) {
            continue;
        }
        hint_regions[static_cast<std::size_t>(start)] = next_region;
        region_pending.assign(1, start);
        while (!region_pending.empty()) {
            const std::int32_t i = region_pending.back();
            region_pending.pop_back();
            for (const auto& step : kSteps) {
                const std::int32_t nx = xOf(i) + step[0];
                const std::int32_t ny = yOf(i) + step[1];
                if (spaceIsBlocked(nx, ny)) {
                    continue;
                }
                const auto p = static_cast<std::size_t>(index(nx, ny));
                if (hint_regions[p] == -1) {
                    hint_regions[p] = next_region;
                    region_pending.push_back(static_cast<std::int32_t>(p));
                }
            }
        }
        next_region += 1;
    }

    // The candidate targets, in scan order, so that the search over them keeps the order's ties.
    hint_targets.clear();
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            if (hint_regions[static_cast<std::size_t>(index(x, y))] >= 0) {
                hint_targets.push_back(index(x, y));
            }
        }
    }
}

const std::uint8_t* BoardRules::matchRow(char16_t tested) {
    const auto n = static_cast<std::size_t>(area());
    for (std::size_t k = 0; k < hint_types.size(); ++k) {
        if (hint_types[k] == tested) {
            return hint_match.data() + k * n;
        }
    }
    hint_types.push_back(tested);
    hint_match.resize(hint_types.size() * n);
    std::uint8_t* row = hint_match.data() + (hint_types.size() - 1) * n;
    for (std::size_t i = 0; i < n; ++i) {
        const Cell& c = cells_[i];
        row[i] = c.exists && c.ball != 0 && BallKind::joins(c.ball, tested) ? 1 : 0;
    }
    return row;
}

bool BoardRules::bestTargetFor(char16_t type, std::int32_t origin, std::int64_t& best_value,
                               std::int32_t& best_target) {
    const std::uint8_t* match = matchRow(type);
    const std::int32_t ox = xOf(origin);
    const std::int32_t oy = yOf(origin);

    // The regions the ball can step into.
    std::int16_t reachable[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const std::int32_t nx = ox + kSteps[k][0];
        const std::int32_t ny = oy + kSteps[k][1];
        if (inside(nx, ny)) {
            reachable[k] = hint_regions[static_cast<std::size_t>(index(nx, ny))];
        }
    }

    best_value = 0;
    bool found = false;
    const std::int64_t origin_plates = cell(origin).plates;
    for (const std::int32_t t : hint_targets) {
        const std::int32_t x = xOf(t);
        const std::int32_t y = yOf(t);
        const std::int16_t region = hint_regions[static_cast<std::size_t>(t)];
        // The lines of the four directions share only the target itself.
        std::int64_t n = 0;
        std::int64_t plates = 0;
        for (const auto& d : kDirections) {
            std::int64_t run = 0;
            std::int64_t run_plates = 0;
            for (const std::int32_t sign : {1, -1}) {
                std::int32_t px = x + sign * d[0];
                std::int32_t py = y + sign * d[1];
                while (inside(px, py)) {
                    const std::int32_t p = index(px, py);
                    if (!match[p] || p == origin) {
                        break; // no ball, no match, or the tested ball itself
                    }
                    run += 1;
                    run_plates += cell(p).plates;
                    px += sign * d[0];
                    py += sign * d[1];
                }
            }
            if (run >= 2) {
                n += run;
                plates += run_plates;
            }
        }
        if (n == 0) {
            continue;
        }
        const std::int64_t value = n + 1 + plates + cell(t).plates - origin_plates;
        if (value <= best_value) {
            continue;
        }
        if (region != reachable[0] && region != reachable[1] && region != reachable[2] &&
            region != reachable[3]) {
            continue; // no path
        }
        best_value = value;
        best_target = t;
        found = true;
    }
    return found;
}

BoardRules::BestMove BoardRules::findBestTurnFor(std::int32_t x, std::int32_t y,
                                                 std::vector<std::int32_t>* steps) {
    if (steps != nullptr) {
        steps->clear();
    }
    const Cell* origin = cellAt(x, y);
    if (origin == nullptr || origin->ball == 0) {
        return {};
    }
    prepareHintSearch();
    std::int64_t value = 0;
    std::int32_t target = 0;
    if (!bestTargetFor(origin->ball, index(x, y), value, target)) {
        return {};
    }
    std::vector<std::int32_t>& path = steps != nullptr ? *steps : found_cells;
    if (!findPath(x, y, xOf(target), yOf(target), path)) {
        return {};
    }
    return {index(x, y), target, static_cast<std::uint32_t>(value)};
}

BoardRules::BestMove BoardRules::findBestTurn(std::vector<std::int32_t>* steps) {
    if (steps != nullptr) {
        steps->clear();
    }
    prepareHintSearch();
    std::int32_t best_from = -1;
    std::int32_t best_target = 0;
    std::int64_t best_value = 0;
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::int32_t i = index(x, y);
            const Cell& c = cell(i);
            if (!c.exists || c.ball == 0 || c.locked) {
                continue;
            }
            std::int64_t value = 0;
            std::int32_t target = 0;
            if (bestTargetFor(c.ball, i, value, target) && value > best_value) {
                best_from = i;
                best_target = target;
                best_value = value;
            }
        }
    }
    if (best_from < 0) {
        return {};
    }
    std::vector<std::int32_t>& path = steps != nullptr ? *steps : found_cells;
    if (!findPath(xOf(best_from), yOf(best_from), xOf(best_target), yOf(best_target), path)) {
        return {};
    }
    return {best_from, best_target, static_cast<std::uint32_t>(best_value)};
}
