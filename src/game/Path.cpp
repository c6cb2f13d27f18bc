/*
 * Builds a route by pushing cells in front, so that popping yields them in travel order.
 */
#include "game/Path.h"

#include "game/Cell.h"

void Path::addStep(Ref<Cell> cell) {
    cells_.push_front(std::move(cell));
}

Ref<Cell> Path::popStep() {
    if (cells_.empty()) {
        return nullptr;
    }
    Ref<Cell> first = std::move(cells_.front());
    cells_.pop_front();
    return first;
}
