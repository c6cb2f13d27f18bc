// Hints: the search for the most valuable move that completes a line at once.
//
// For every ball, every cell without a grown ball is a candidate target; its value is the number of
// distinct cells of the lines the ball would complete there, plus their plates, minus the plates of
// the cell the ball leaves. A ball's best target is the first one in scan order (x, then y) with the
// highest value that it can reach; the best move is the first ball's (same order) with the highest
// value.
//
// The search works on a snapshot taken once per search (the board does not change while it runs):
//  - the regions of free cells (4-connected, numbered; −1 where not free): a path exists exactly when
//    the target's region touches the ball's cell, so only the winning move needs a path search;
//  - per tested ball type (joining depends only on the two types): which positions' balls would join
//    its line, and the value of every free cell beside such a ball (no other cell completes a line),
//    less the plates of the ball's cell, except where the ball itself lies in one of the target's runs:
//    its own cell ends the run there. Those targets are the free cells just beyond the ends of the runs
//    through the ball's cell (at most two a direction) and are valued one by one; for all others the
//    type's targets are kept in order of value (scan order among equals), and the first one the ball
//    can reach is its best.

#include <algorithm>

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
} // namespace

void BoardRules::prepareHintSearch() {
    const auto n = static_cast<std::size_t>(area());
    hint_types.clear();

    // The board on a grid with a border of positions without a cell, so that walks need no bounds
    // checks: position (x, y) is at (y + 1) × (width + 2) + x + 1.
    const std::int32_t stride = width_ + 2;
    const auto padded_n = static_cast<std::size_t>(stride * (height_ + 2));
    hint_padded_plates.assign(padded_n, 0);
    hint_padded_regions.assign(padded_n, -1);
    constexpr std::int16_t kUnlabelled = -2;
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            const Cell& c = cell(index(x, y));
            const auto p = static_cast<std::size_t>((y + 1) * stride + x + 1);
            hint_padded_plates[p] = c.plates;
            if (c.exists && c.ball == 0) {
                hint_padded_regions[p] = kUnlabelled;
            }
        }
    }
    std::int16_t next_region = 0;
    for (std::int32_t start = 0; start < area(); ++start) {
        const std::int32_t first = (start / width_ + 1) * stride + start % width_ + 1;
        if (hint_padded_regions[static_cast<std::size_t>(first)] != kUnlabelled) {
            continue;
        }
        hint_padded_regions[static_cast<std::size_t>(first)] = next_region;
        region_pending.assign(1, first);
        while (!region_pending.empty()) {
            const std::int32_t p = region_pending.back();
            region_pending.pop_back();
            for (const std::int32_t q : {p - stride, p - 1, p + 1, p + stride}) {
                if (hint_padded_regions[static_cast<std::size_t>(q)] == kUnlabelled) {
                    hint_padded_regions[static_cast<std::size_t>(q)] = next_region;
                    region_pending.push_back(q);
                }
            }
        }
        next_region += 1;
    }
    hint_regions.resize(n);
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            hint_regions[static_cast<std::size_t>(index(x, y))] =
                hint_padded_regions[static_cast<std::size_t>((y + 1) * stride + x + 1)];
        }
    }
}

BoardRules::HintType& BoardRules::hintType(char16_t tested) {
    for (std::size_t k = 0; k < hint_types.size(); ++k) {
        if (hint_types[k] == tested) {
            return hint_tables[k];
        }
    }
    hint_types.push_back(tested);
    if (hint_tables.size() < hint_types.size()) {
        hint_tables.resize(hint_types.size());
    }
    HintType& table = hint_tables[hint_types.size() - 1];
    const auto n = static_cast<std::size_t>(area());
    const std::int32_t stride = width_ + 2;
    table.match.assign(hint_padded_regions.size(), 0);
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            const Cell& c = cell(index(x, y));
            table.match[static_cast<std::size_t>((y + 1) * stride + x + 1)] =
                c.exists && c.ball != 0 && BallKind::joins(c.ball, tested) ? 1 : 0;
        }
    }
    // Only a free cell beside a joining ball can complete a line of the tested type: those are the
    // candidates, each once, valued in scan order.
    hint_marks.assign(n, 0);
    hint_candidates.clear();
    for (std::int32_t y = 0; y < height_; ++y) {
        for (std::int32_t x = 0; x < width_; ++x) {
            const std::int32_t p = (y + 1) * stride + x + 1;
            if (!table.match[static_cast<std::size_t>(p)]) {
                continue;
            }
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    if (hint_padded_regions[static_cast<std::size_t>(p + dy * stride + dx)] < 0) {
                        continue; // no free cell, or outside the board
                    }
                    const auto t = static_cast<std::size_t>(index(x + dx, y + dy));
                    if (hint_marks[t] == 0) {
                        hint_marks[t] = 1;
                        hint_candidates.push_back(static_cast<std::int32_t>(t));
                    }
                }
            }
        }
    }
    std::sort(hint_candidates.begin(), hint_candidates.end(),
              [this](std::int32_t a, std::int32_t b) { return scanKey(a) < scanKey(b); });
    // Every candidate's value; the targets that complete a line, best first.
    table.base.assign(n, 0);
    table.ranked.clear();
    for (const std::int32_t t : hint_candidates) {
        std::int64_t value = 0;
        if (targetValue(table, t, -1, value)) {
            table.base[static_cast<std::size_t>(t)] = value;
            table.ranked.push_back(t);
        }
    }
    // Scan order among equal values: the candidates were valued in scan order, which `ranked` keeps.
    std::stable_sort(table.ranked.begin(), table.ranked.end(), [&table](std::int32_t a, std::int32_t b) {
        return table.base[static_cast<std::size_t>(a)] > table.base[static_cast<std::size_t>(b)];
    });
    return table;
}

bool BoardRules::targetValue(const HintType& table, std::int32_t t, std::int32_t origin,
                             std::int64_t& value) const {
    // The lines of the four directions share only the target itself; a run ends at a cell whose ball
    // does not join, and at the tested ball's own cell.
    const std::int32_t stride = width_ + 2;
    const std::int32_t at = paddedIndex(t);
    const std::int32_t own = origin < 0 ? -1 : paddedIndex(origin);
    std::int64_t n = 0;
    std::int64_t plates = 0;
    for (const auto& d : kDirections) {
        std::int64_t run = 0;
        std::int64_t run_plates = 0;
        for (const std::int32_t step : {d[1] * stride + d[0], -(d[1] * stride + d[0])}) {
            for (std::int32_t p = at + step; table.match[static_cast<std::size_t>(p)] && p != own;
                 p += step) {
                run += 1;
                run_plates += hint_padded_plates[static_cast<std::size_t>(p)];
            }
        }
        if (run >= 2) {
            n += run;
            plates += run_plates;
        }
    }
    // Without the ball's own plates, which every target of the ball shares.
    value = n + 1 + plates + cell(t).plates;
    return n != 0;
}

bool BoardRules::bestTargetFor(char16_t type, std::int32_t origin, std::int64_t& best_value,
                               std::int32_t& best_target) {
    const HintType& table = hintType(type);
    const std::int32_t ox = xOf(origin);
    const std::int32_t oy = yOf(origin);
    const std::int64_t origin_plates = cell(origin).plates;

    // The regions the ball can step into.
    std::int16_t reachable[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const std::int32_t nx = ox + kSteps[k][0];
        const std::int32_t ny = oy + kSteps[k][1];
        if (inside(nx, ny)) {
            reachable[k] = hint_regions[static_cast<std::size_t>(index(nx, ny))];
        }
    }
    const auto reaches = [&reachable](std::int16_t region) {
        return region >= 0 && (region == reachable[0] || region == reachable[1] || region == reachable[2] ||
                               region == reachable[3]);
    };

    // The targets whose runs the ball's own cell ends: the free cells beyond both ends of the runs of
    // joining balls through it.
    std::int32_t own[8];
    std::size_t own_count = 0;
    const std::int32_t stride = width_ + 2;
    const std::int32_t from = paddedIndex(origin);
    for (const auto& d : kDirections) {
        for (const std::int32_t step : {d[1] * stride + d[0], -(d[1] * stride + d[0])}) {
            std::int32_t p = from + step;
            while (table.match[static_cast<std::size_t>(p)]) {
                p += step;
            }
            if (hint_padded_regions[static_cast<std::size_t>(p)] >= 0) {
                const std::int32_t t = (p / stride - 1) * width_ + p % stride - 1;
                if (std::find(own, own + own_count, t) == own + own_count) {
                    own[own_count++] = t;
                }
            }
        }
    }
    const auto own_target = [&](std::int32_t t) {
        return std::find(own, own + own_count, t) != own + own_count;
    };

    // The best of the others: the first reachable in the type's ranking.
    std::int64_t value = 0;
    std::int32_t target = -1;
    for (const std::int32_t t : table.ranked) {
        if (!own_target(t) && reaches(hint_regions[static_cast<std::size_t>(t)])) {
            value = table.base[static_cast<std::size_t>(t)] - origin_plates;
            target = t;
            break;
        }
    }
    // The ball's own targets, valued one by one; the earlier target in scan order wins a tie.
    for (std::size_t k = 0; k < own_count; ++k) {
        const std::int32_t t = own[k];
        if (!reaches(hint_regions[static_cast<std::size_t>(t)])) {
            continue;
        }
        std::int64_t base = 0;
        if (!targetValue(table, t, origin, base)) {
            continue;
        }
        const std::int64_t v = base - origin_plates;
        if (target < 0 || v > value || (v == value && scanKey(t) < scanKey(target))) {
            value = v;
            target = t;
        }
    }
    if (target < 0 || value <= 0) {
        best_value = 0;
        return false;
    }
    best_value = value;
    best_target = target;
    return true;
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
