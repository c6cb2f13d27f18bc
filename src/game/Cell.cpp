#include "game/Cell.h"

#include "app/Director.h"
#include "config.h"
#include "core/KSLog.h"
#include "game/BallMoveAction.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/SpriteFileCache.h"
#include "scene/Action.h"
#include "scene/Image.h"
#include "scene/Scene.h"

namespace {
constexpr float kStepSeconds = 0.03f; // travel time of a ball from one cell to the next
}

void Cell::initWithX(std::uint32_t x, std::uint32_t y, Board* board, std::int32_t plates) {
    Sprite::initWithRect(
        KSMakeRect(static_cast<float>(x) * CELL_W, static_cast<float>(y) * CELL_H, CELL_W, CELL_H),
        "data/gfx/board/grid.sprite.xml");
    x_ = x;
    y_ = y;
    board_ = board;
    ball_ = nullptr;
    next_ball = nullptr;
    locked_ = false;
    setStateStop(true);
    const float fx = SIZE_X > 0 ? 1.0f / static_cast<float>(SIZE_X) : 0.0f;
    const float fy = SIZE_Y > 0 ? 1.0f / static_cast<float>(SIZE_Y) : 0.0f;
    trect_ = KSMakeRect(static_cast<float>(x) * fx, static_cast<float>(y) * fy, fx, fy);
    plates_ = plates;
    if (plates == 1) {
        setState("plate1");
    } else if (plates == 2) {
        setState("plate2");
    }
}

void Cell::setPlates(std::int32_t count) {
    plates_ = count;
    if (count == 0) {
        setState("default");
        setHighlight(false);
    } else if (count == 1) {
        setState("plate1");
    } else if (count == 2) {
        setState("plate2");
    }
}

void Cell::setBall(Ref<Ball> ball) {
    if (!ball) {
        return;
    }
    Ref<Ball>& slot = ball->next() ? next_ball : ball_;
    if (slot != ball) {
        Ref<Ball> replaced = std::move(slot);
        slot = nullptr;
        if (replaced) {
            removeChild(replaced.get());
        }
        slot = ball;
    }
    addChild(ball);
    // A ball that lands mid-frame stands at the cell's origin at once, not only from the cell's next
    // frame on: it can be hovered and clicked right away.
    ball->moveTo(KSZeroPoint);
}

DisplayObject* Cell::removeChild(DisplayObject* child) {
    if (child != nullptr && child == ball_.get()) {
        ball_ = nullptr;
    }
    if (child != nullptr && child == next_ball.get()) {
        next_ball = nullptr;
    }
    return Sprite::removeChild(child);
}

bool Cell::grow() {
    if (next_ball && !ball_) {
        next_ball->grow();
        return true;
    }
    return false;
}

void Cell::finishGrow() {
    if (next_ball && !ball_) {
        ball_ = std::move(next_ball);
        next_ball = nullptr;
    }
}

void Cell::setHighlight(bool on) {
    if (DisplayObject* highlight = getChildByName("highlight")) {
        highlight->setVisible(on);
    }
}

void Cell::setLocked(bool locked) {
    locked_ = locked;
    if (locked) {
        if (getChildByName("lock") == nullptr) {
            auto lock = KSMake<Image>();
            lock->initWithRect(KSMakeRect(0, 0, CELL_W, CELL_H), std::string("data/gfx/board/lock.png"));
            lock->setName("lock");
            addChild(lock);
        }
    } else if (DisplayObject* lock = getChildByName("lock")) {
        removeChild(lock);
    }
}

bool Cell::removeBall() {
    KSLog("removeBall ball=%@ nball=%@", ball_, next_ball);
    if (!ball_) {
        return false;
    }
    const KSPoint centre = center();
    if (locked_) {
        setLocked(false);
        if (board_ != nullptr) {
            board_->startEffect("data/effects/unlock.xml", centre);
        }
        return false;
    }
    if (plates_ > 0) {
        plates_ -= 1;
        if (plates_ == 0) {
            if (board_ != nullptr) {
                board_->startEffect("data/effects/remove_plate1.xml", centre);
            }
            setState("default");
            earnMoney(1);
        } else if (plates_ == 1) {
            if (board_ != nullptr) {
                board_->startEffect("data/effects/remove_plate2.xml", centre);
            }
            setState("plate1");
            earnMoney(10);
        } else if (plates_ == 2) {
            setState("plate2");
        }
    }
    removeChild(ball_.get());
    if (plates_ == 0) {
        setHighlight(false);
    }
    return true;
}

void Cell::earnMoney(std::uint32_t amount) {
    if (board_ == nullptr) {
        return;
    }
    board_->addMoney(amount);
    if (Scene* s = scene()) {
        s->callOperation("coinsFromCell:", HandlerArg{KSFormat("%i", amount), self<Cell>()});
    }
}

void Cell::frame(float dt) {
    if (ball_) {
        ball_->moveTo(KSZeroPoint);
    }
    Sprite::frame(dt);
}

void Cell::mouseEnter() {
    if (board_ != nullptr) {
        Ball* selected = board_->selected();
        if (Cell* from = board_->selectedCell()) {
            if (Ref<Path> path = board_->findPath(from, this)) {
                board_->clearHighlights();
                for (const Ref<Cell>& step : path->cells()) {
                    board_->addHighlightMarker(step.get(), "data/gfx/board/path.sprite.xml");
                }
            } else if (!ball_) {
                Scene* s = scene();
                DisplayObject* noway = s != nullptr ? s->getChildByName("noway") : nullptr;
                if (noway != nullptr && !noway->visible()) {
                    noway->setVisible(true);
                    noway->setEnabled(false);
                    noway->moveTo(absolutePosition());
                }
            }
        }
        if (!locked_ && ball_ && ball_.get() != selected) {
            ball_->setState("mouseover");
        }
    }
    Sprite::mouseEnter();
}

void Cell::mouseLeave() {
    Sprite::mouseLeave();
    if (Scene* s = scene()) {
        if (DisplayObject* noway = s->getChildByName("noway")) {
            noway->setVisible(false);
        }
    }
}

void Cell::buttonUp(int code, KSPoint point) {
    if (code != msLeft || ball_ || (next_ball && next_ball->stateName() == "grow")) {
        Sprite::buttonUp(code, point);
        return;
    }
    if (board_ == nullptr) {
        return;
    }
    Cell* from = board_->selectedCell();
    // One ball travels at a time: a second ball sent meanwhile could land on the same cell, or on a
    // cell whose new ball finished growing during the journey, and replace the ball standing there.
    if (from == nullptr || board_->ballInFlight()) {
        return;
    }
    Ref<Path> path = board_->findPath(from, this);
    if (!path) {
        return;
    }
    board_->clearHighlights();
    Ref<Ball> ball = from->ballRef();
    const KSPoint start = from->position();
    board_->addChild(ball); // leaves its cell and travels above all cells
    ball->moveTo(start);
    for (const Ref<Cell>& step : path->cells()) {
        ball->addAction(MoveToAction::initWithDestination(step->position(), kStepSeconds));
    }
    ball->addAction(BallMoveAction::initWithDestinationCell(self<Cell>()));
    ball->setState("moving");
    board_->setSelected(nullptr);
    ball->setEnabled(false);
    board_->setBallInFlight(ball);
}

void Cell::loadFromFile(const std::string& path) {
    SpriteFileCache::load(*this, path);
}
