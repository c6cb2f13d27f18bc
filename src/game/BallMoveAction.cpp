/*
 * Lands a travelling ball: a local reference keeps it alive while it changes parent, and setBall
 * precedes onMoveEnd, which resolves the move in the new cell.
 */
#include "game/BallMoveAction.h"

#include "game/Ball.h"
#include "game/Cell.h"

Ref<BallMoveAction> BallMoveAction::initWithDestinationCell(Ref<Cell> cell) {
    auto action = KSMake<BallMoveAction>();
    action->dest_ = std::move(cell);
    return action;
}

void BallMoveAction::start() {
    auto* ball = dynamic_cast<Ball*>(target());
    if (ball == nullptr || !dest_) {
        return;
    }
    Ref<Ball> keep = ball->self<Ball>();
    dest_->setBall(keep);
    keep->setEnabled(true);
    keep->onMoveEnd();
}
