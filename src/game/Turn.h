#pragma once
// A candidate or chosen move of the hint search: which ball's cell, to which cell, along which path,
// and what the move is worth.

#include <cstdint>

#include "core/KSObject.h"

class Cell;
class Path;

class Turn : public KSObject {
public:
    static Ref<Turn> initFrom(Ref<Cell> from, Ref<Cell> to, Ref<Path> path, std::uint32_t result);

    Cell* fromCell() const { return from_.get(); }
    Cell* toCell() const { return to_.get(); }
    Path* path() const { return path_.get(); }
    std::uint32_t result() const { return result_; }

private:
    Ref<Cell> from_;
    Ref<Cell> to_;
    Ref<Path> path_;
    std::uint32_t result_ = 0;
};
