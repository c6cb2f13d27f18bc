// Path finding: a best-first search over free cells, one orthogonal step at a time.
//
// A node's cost is its parent's cost plus 1 plus its own distance estimate to the finish, so the
// estimates accumulate along the chain and the search is greedier than a textbook A*. The next node
// expanded is the first one, in the open list's order, with the lowest cost; neighbours are tried up,
// left, right, down. Both rules decide which of several paths is found, so they are kept exactly.
//
// The search keeps its nodes in plain reusable arrays rather than in lists of node objects: a position
// enters the open list at most once and never again once closed, so a per-position flag answers
// "is there a node here in the open or closed list" exactly as a scan of both lists would. Nodes join
// the open list in the order they are made, so "the first node in list order with the lowest cost" is
// the node with the lowest (cost, creation number): the open list is a heap on that pair.

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "config.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/PathFindNode.h"

bool Board::spaceIsBlocked(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= SIZE_X ||
        static_cast<std::uint32_t>(y) >= SIZE_Y) {
        return true;
    }
    const Cell* cell = cellAtX(x, y);
    if (cell == nullptr) {
        return true;
    }
    const Ball* ball = cell->ball();
    return ball != nullptr && !ball->next();
}

PathFindNode* Board::nodeInArray(const std::vector<Ref<PathFindNode>>& list, std::int32_t x, std::int32_t y) {
    for (const auto& node : list) {
        if (node && node->nodeX == x && node->nodeY == y) {
            return node.get();
        }
    }
    return nullptr;
}

PathFindNode* Board::lowestCostNodeInArray(const std::vector<Ref<PathFindNode>>& list) {
    PathFindNode* lowest = nullptr;
    for (const auto& node : list) {
        if (node && (lowest == nullptr || node->cost < lowest->cost)) {
            lowest = node.get();
        }
    }
    return lowest;
}

Ref<Path> Board::findPath(const Cell* start, const Cell* finish) {
    if (start == nullptr || finish == nullptr || !cells) {
        return nullptr;
    }
    const auto sx = static_cast<std::int32_t>(start->x());
    const auto sy = static_cast<std::int32_t>(start->y());
    const auto ex = static_cast<std::int32_t>(finish->x());
    const auto ey = static_cast<std::int32_t>(finish->y());
    if (sx == ex && sy == ey) {
        return nullptr;
    }
    const std::size_t area = static_cast<std::size_t>(SIZE_X) * SIZE_Y;
    search_nodes.clear();
    search_open.clear();
    search_seen.assign(area, 0);

    search_nodes.push_back({static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy), 0, -1});
    search_open.push_back(0);
    search_seen[static_cast<std::size_t>(sy) * SIZE_X + static_cast<std::size_t>(sx)] = 1;

    static constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}; // up, left, right, down
    const std::greater<std::uint64_t> later;
    while (!search_open.empty()) {
        std::pop_heap(search_open.begin(), search_open.end(), later);
        const auto current_index = static_cast<std::int32_t>(search_open.back() & 0xFFFFFFFFu);
        search_open.pop_back();
        const SearchNode current = search_nodes[static_cast<std::size_t>(current_index)];
        if (current.x == ex && current.y == ey) {
            auto path = Path::init();
            path->addStep(cells->objectAtX(ex, ey)); // the finish
            for (std::int32_t n = current.parent; n >= 0;) {
                const SearchNode& node = search_nodes[static_cast<std::size_t>(n)];
                if (node.parent < 0) {
                    break; // the start is not part of the path
                }
                path->addStep(cells->objectAtX(node.x, node.y));
                n = node.parent;
            }
            return path;
        }
        search_seen[static_cast<std::size_t>(current.y) * SIZE_X + static_cast<std::size_t>(current.x)] = 2;

        for (const auto& step : kSteps) {
            const std::int32_t nx = current.x + step[0];
            const std::int32_t ny = current.y + step[1];
            if (nx < 0 || ny < 0 || static_cast<std::uint32_t>(nx) >= SIZE_X ||
                static_cast<std::uint32_t>(ny) >= SIZE_Y) {
                continue;
            }
            std::uint8_t& seen =
                search_seen[static_cast<std::size_t>(ny) * SIZE_X + static_cast<std::size_t>(nx)];
            if (seen != 0 || spaceIsBlocked(nx, ny)) {
                continue;
            }
            seen = 1;
            const std::int32_t cost = current.cost + 1 + std::abs(ny - ey) + std::abs(nx - ex);
            search_nodes.push_back(
                {static_cast<std::int16_t>(nx), static_cast<std::int16_t>(ny), cost, current_index});
            search_open.push_back(static_cast<std::uint64_t>(cost) << 32 | (search_nodes.size() - 1));
            std::push_heap(search_open.begin(), search_open.end(), later);
        }
    }
    return nullptr;
}
