// Moves on screen: sending the selected ball on its journey and its landing, the line test with cells,
// and what a move's resolution looks like: removals with their effects, plates and money, the cascade's
// effects and achievements.

#include <array>

#include "config.h"
#include "core/KSLog.h"
#include "game/BallMoveAction.h"
#include "game/Board.h"
#include "scene/Action.h"
#include "scene/Scene.h"

namespace {
constexpr float kStepSeconds = 0.03f; // travel time of a ball from one cell to the next
} // namespace

bool Board::sendSelected(Cell* to) {
    Cell* from = selectedCell();
    // One ball travels at a time: a second ball sent meanwhile could land on the same cell, or on a
    // cell whose new ball finished growing during the journey, and replace the ball standing there.
    if (from == nullptr || to == nullptr || ballInFlight() || indexOf(to) < 0) {
        return false;
    }
    Ref<Ball> ball = from->ballRef();
    if (!rules_.send(static_cast<std::int32_t>(from->x()), static_cast<std::int32_t>(from->y()),
                     static_cast<std::int32_t>(to->x()), static_cast<std::int32_t>(to->y()), steps)) {
        return false;
    }
    clearHighlights();
    const KSPoint start = from->position();
    addChild(ball); // leaves its cell and travels above all cells
    ball->moveTo(start);
    for (const std::int32_t step : steps) {
        const Cell* cell = cellAtX(rules_.xOf(step), rules_.yOf(step));
        ball->addAction(MoveToAction::initWithDestination(cell->position(), kStepSeconds));
    }
    ball->addAction(BallMoveAction::initWithDestinationCell(to->self<Cell>()));
    ball->setState("moving");
    setSelected(nullptr);
    ball->setEnabled(false);
    travelling = ball;
    return true;
}

void Board::land(Ball& ball) {
    Cell* cell = ball.cell();
    if (cell == nullptr || !rules_.ballInFlight() || rules_.flightTarget() != indexOf(cell)) {
        return;
    }
    rules_.land();
}

void Board::ballGrown(Cell* cell) {
    const std::int32_t i = indexOf(cell);
    if (i >= 0) {
        rules_.finishGrowing(i);
    } else {
        rules_.delayedRemoveLines();
    }
}

std::vector<Cell*> Board::testLine(Cell* cell, std::int32_t dx, std::int32_t dy) const {
    return testLine(cell, dx, dy, cell != nullptr ? cell->ball() : nullptr);
}

std::vector<Cell*> Board::testLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball) const {
    const std::int32_t i = indexOf(cell);
    if (i < 0 || ball == nullptr) {
        return {};
    }
    // The walk stops at the tested ball's own cell when it stands elsewhere on this board.
    const Cell* home = ball->cell();
    const std::int32_t exclude = home != nullptr && home->ball() == ball ? indexOf(home) : -1;
    std::vector<Cell*> line;
    for (const std::int32_t p : rules_.testLine(i, dx, dy, ball->type(), exclude)) {
        line.push_back(cellAtX(rules_.xOf(p), rules_.yOf(p)));
    }
    return line;
}

void Board::removeBallAt(Cell* cell, std::uint32_t multiplier) {
    const std::int32_t i = indexOf(cell);
    if (i >= 0) {
        rules_.removeBallAt(i, multiplier);
    }
}

void Board::moveEnded() {
    startEffectOnParent("data/effects/move_end.xml");
}

void Board::cellUnlocked(std::int32_t x, std::int32_t y) {
    if (Cell* cell = cellAtX(x, y)) {
        cell->showLock(false);
        startEffect("data/effects/unlock.xml", cell->center());
    }
}

void Board::ballRemoved(const BallRemoval& removal) {
    Cell* cell = cellAtX(removal.x, removal.y);
    if (cell == nullptr) {
        return;
    }
    Ref<Cell> keep = cell->self<Cell>();
    cell->showRemoval(removal);
    // Effects go on the board's parent, so the cell's centre is taken into the parent's coordinates.
    if (DisplayObject* p = parent()) {
        const KSPoint origin = position();
        const KSPoint centre = cell->center();
        const KSPoint at = KSMakePoint(origin.x + centre.x, origin.y + centre.y);
        p->startEffect(KSFormat("data/effects/remove_ball%c.xml", removal.type), at);
        if (DisplayObject* effect = p->startEffect("data/effects/ball_score.xml", at)) {
            effect->setText(KSFormat("%i", removal.points));
        }
    }
}

void Board::linesChecked(std::uint32_t removed, std::uint32_t cascade) {
    if (removed >= 5) {
        startEffectOnParent("data/effects/remove_big.xml");
        addAchivement("5balls");
    } else if (removed >= 1) {
        startEffectOnParent(cascade == 0 ? std::string("data/effects/remove.xml")
                                         : KSFormat("data/effects/remove_cascade%i.xml", cascade));
    }
    setSceneNumber("money", rules_.currentMoney());
    clearHighlights();
}

void Board::addAchivement(const std::string& name) {
    callSceneOperation("addAchivement:", name);
}
