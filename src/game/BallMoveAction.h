#pragma once
// The last action of a ball's journey: it lands the ball in its destination cell and ends the move.
// It finishes in the frame in which it starts.

#include "scene/Action.h"

class Cell;

class BallMoveAction : public Action {
public:
    static Ref<BallMoveAction> initWithDestinationCell(Ref<Cell> cell);
    // Hands the target ball to the destination cell, enables it and calls its `onMoveEnd`.
    void start() override;
    Cell* dest() const { return dest_.get(); }

private:
    Ref<Cell> dest_;
};
