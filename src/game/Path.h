#pragma once
// The way a ball travels: the cells after its start, in travel order, up to and including the target.

#include <cstdint>
#include <deque>

#include "core/KSObject.h"

class Cell;

class Path : public KSObject {
public:
    static Ref<Path> init() { return KSMake<Path>(); }

    // Inserts the cell at the front (the search builds the path from its end).
    void addStep(Ref<Cell> cell);
    // Removes and returns the first cell; none when the path is empty.
    Ref<Cell> popStep();
    std::uint32_t stepsCount() const { return static_cast<std::uint32_t>(cells_.size()); }
    const std::deque<Ref<Cell>>& cells() const { return cells_; }

private:
    std::deque<Ref<Cell>> cells_;
};
