// Path finding on screen: the rules' search (rules/BoardRulesPaths.cpp) with its cells, and the list
// helpers of the search's node records.

#include "config.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/PathFindNode.h"

// Linear search that tolerates null entries and returns the first match, or null. The pointer is
// borrowed from the list.
PathFindNode* Board::nodeInArray(const std::vector<Ref<PathFindNode>>& list, std::int32_t x, std::int32_t y) {
    for (const auto& node : list) {
        if (node && node->nodeX == x && node->nodeY == y) {
            return node.get();
        }
    }
    return nullptr;
}

// The strict comparison keeps the earliest node among equal costs. An empty list gives null.
PathFindNode* Board::lowestCostNodeInArray(const std::vector<Ref<PathFindNode>>& list) {
    PathFindNode* lowest = nullptr;
    for (const auto& node : list) {
        if (node && (lowest == nullptr || node->cost < lowest->cost)) {
            lowest = node.get();
        }
    }
    return lowest;
}

// Adds the cells from the last step to the first, the reverse of the order in which sendSelected
// makes the ball travel.
Ref<Path> Board::pathOf(const std::vector<std::int32_t>& cells_on_way) const {
    auto path = Path::init();
    for (auto it = cells_on_way.rbegin(); it != cells_on_way.rend(); ++it) {
        path->addStep(cells->objectAtX(rules_.xOf(*it), rules_.yOf(*it)));
    }
    return path;
}

// Both cells are checked to belong to this board before their coordinates are read. Each
// successful search replaces the contents of the shared `steps`.
Ref<Path> Board::findPath(const Cell* start, const Cell* finish) {
    if (indexOf(start) < 0 || indexOf(finish) < 0 ||
        !rules_.findPath(static_cast<std::int32_t>(start->x()), static_cast<std::int32_t>(start->y()),
                         static_cast<std::int32_t>(finish->x()), static_cast<std::int32_t>(finish->y()),
                         steps)) {
        return nullptr;
    }
    return pathOf(steps);
}
