#pragma once
// One node of the board's path search: a board position, its search cost and the node it was reached
// from. Nodes live only while one search runs.

#include <cstdint>

#include "core/KSObject.h"

class PathFindNode : public KSObject {
public:
    // A new node: position (0, 0), cost 0, no parent.
    static Ref<PathFindNode> node() { return KSMake<PathFindNode>(); }

    std::int32_t nodeX = 0;
    std::int32_t nodeY = 0;
    std::int32_t cost = 0;
    // The node this one was reached from; none for the start. Not owned: both live in the search's lists.
    PathFindNode* parentNode = nullptr;
};
