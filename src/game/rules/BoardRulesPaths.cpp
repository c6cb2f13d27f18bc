// Path finding: a best-first search over free cells, one orthogonal step at a time; and sending a ball
// along its path.
//
// A node's cost is its parent's cost plus 1 plus its own distance estimate to the target, so the
// estimates accumulate along the chain and the search is greedier than a textbook A*. The next node
// expanded is the first one, in the open list's order, with the lowest cost; neighbours are tried up,
// left, right, down. Both rules decide which of several paths is found, so they are kept exactly.
//
// The search keeps its nodes in plain reusable arrays rather than in lists of node objects: a position
// enters the open list at most once and never again once closed, so a per-position flag answers "is
// there a node here in the open or closed list" exactly as a scan of both lists would. Nodes join the
// open list in the order they are made, so "the first node in list order with the lowest cost" is the
// node with the lowest (cost, creation number): the open list is a heap on that pair.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "rules/BoardRules.h"

namespace {
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}; // up, left, right, down
}

bool BoardRules::spaceIsBlocked(std::int32_t x, std::int32_t y) const {
    if (!inside(x, y)) {
        return true;
    }
    const Cell& c = cell(index(x, y));
    return !c.exists || c.ball != 0;
}

bool BoardRules::findPath(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey,
                          std::vector<std::int32_t>& steps) {
    steps.clear();
    if (cellAt(sx, sy) == nullptr || cellAt(ex, ey) == nullptr || (sx == ex && sy == ey)) {
        return false;
    }
    search_nodes.clear();
    search_open.clear();
    search_seen.assign(static_cast<std::size_t>(area()), 0);

    search_nodes.push_back({static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy), 0, -1});
    search_open.push_back(0);
    search_seen[static_cast<std::size_t>(index(sx, sy))] = 1;

    const std::greater<std::uint64_t> later;
    while (!search_open.empty()) {
        std::pop_heap(search_open.begin(), search_open.end(), later);
        const auto current_index = static_cast<std::int32_t>(search_open.back() & 0xFFFFFFFFu);
        search_open.pop_back();
        const SearchNode current = search_nodes[static_cast<std::size_t>(current_index)];
        if (current.x == ex && current.y == ey) {
            // The path from the target back to the start, the start left out, then turned round.
            steps.push_back(index(ex, ey));
            for (std::int32_t n = current.parent; n >= 0;) {
                const SearchNode& node = search_nodes[static_cast<std::size_t>(n)];
                if (node.parent < 0) {
                    break;
                }
                steps.push_back(index(node.x, node.y));
                n = node.parent;
            }
            std::reverse(steps.begin(), steps.end());
            return true;
        }
        search_seen[static_cast<std::size_t>(index(current.x, current.y))] = 2;

        for (const auto& step : kSteps) {
            const std::int32_t nx = current.x + step[0];
            const std::int32_t ny = current.y + step[1];
            if (!inside(nx, ny)) {
                continue;
            }
            const std::int32_t i = index(nx, ny);
            std::uint8_t& seen = search_seen[static_cast<std::size_t>(i)];
            const Cell& c = cell(i);
            if (seen != 0 || !c.exists || c.ball != 0) {
                continue; // in a list already, or blocked
            }
            seen = 1;
            const std::int32_t cost = current.cost + 1 + std::abs(ny - ey) + std::abs(nx - ex);
            search_nodes.push_back(
                {static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny), cost, current_index});
            search_open.push_back(static_cast<std::uint64_t>(cost) << 32 | (search_nodes.size() - 1));
            std::push_heap(search_open.begin(), search_open.end(), later);
        }
    }
    return false;
}

bool BoardRules::canSend(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y) {
    const Cell* from = cellAt(from_x, from_y);
    const Cell* to = cellAt(to_x, to_y);
    if (from == nullptr || to == nullptr || from->ball == 0 || to->ball != 0 || to->growing ||
        ballInFlight()) {
        return false;
    }
    return findPath(from_x, from_y, to_x, to_y, send_steps);
}

bool BoardRules::send(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y,
                      std::vector<std::int32_t>& steps) {
    steps.clear();
    if (!canSend(from_x, from_y, to_x, to_y)) {
        return false;
    }
    steps = send_steps;
    Cell& from = at(index(from_x, from_y));
    flight_type = from.ball;
    flight_to = index(to_x, to_y);
    from.ball = 0;
    from.ball_under_lock = false;
    move_settling = true;
    return true;
}
