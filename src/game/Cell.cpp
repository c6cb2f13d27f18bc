/*
 * Keeps what a board position shows in step with the rules and passes pointer input on to the
 * board. Growth and locking go to the rules first when there is a board, and the show methods
 * change just the picture, so the rules' callbacks can use them without looping back. A ball
 * enters through setBall, moves from the waiting slot to the grown slot in finishGrow, and leaves
 * through removeChild, which also empties its slot.
 */
#include "game/Cell.h"

#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/SpriteFileCache.h"
#include "platform/ButtonName.h"
#include "rules/RulesListener.h"
#include "scene/Action.h"
#include "scene/Image.h"
#include "scene/Scene.h"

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
    // Each cell covers an equal share of the picture in 0 to 1 coordinates. With 8 columns fx is
    // 0.125, so column 3 starts at 0.375. A zero size gives 0 instead of a division by zero.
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
    // The ball's own next() flag picks the slot, so it must be right before the call. The other
    // slot is left alone, which lets a grown and a waiting ball share the cell.
    Ref<Ball>& slot = ball->next() ? next_ball : ball_;
    if (slot != ball) {
        // The old ball is moved out of the slot before its removal: the local reference keeps it
        // alive during removeChild, and the slot is already empty when the new ball goes in.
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

// Both slots are emptied along with the child list, so ball() and nextBall() do not return a ball
// that has been removed through this cell.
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
    if (!next_ball || ball_) {
        return false;
    }
    // With a board the rules decide, and their answer is returned. The animation then starts
    // through Board::growthStarted, which calls showGrowing.
    if (board_ != nullptr) {
        // The rules start it, and the board shows it (`showGrowing`).
        return board_->rules().growCell(
            board_->rules().index(static_cast<std::int32_t>(x_), static_cast<std::int32_t>(y_)));
    }
    showGrowing();
    return true;
}

void Cell::showGrowing() {
    if (next_ball && !ball_) {
        next_ball->grow();
    }
}

void Cell::finishGrow() {
    if (next_ball && !ball_) {
        // The ball is already a child of the cell, so changing slots is enough and nothing is
        // added or removed.
        ball_ = std::move(next_ball);
        next_ball = nullptr;
    }
}

void Cell::setHighlight(bool on) {
    if (DisplayObject* highlight = getChildByName("highlight")) {
        highlight->setVisible(on);
    }
}

// Tells the rules as well as the picture. Code that reports a change made by the rules, such as
// Board::cellUnlocked, calls showLock instead.
void Cell::setLocked(bool locked) {
    if (board_ != nullptr) {
        board_->rules().setLocked(static_cast<std::int32_t>(x_), static_cast<std::int32_t>(y_), locked);
    }
    showLock(locked);
}

void Cell::showLock(bool locked) {
    locked_ = locked;
    if (locked) {
        // Locking twice must not stack a second image, since unlocking removes just one.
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

// Works through the plate, its money and then the ball. The count comes from the removal record
// and is not worked out here.
void Cell::showRemoval(const BallRemoval& removal) {
    KSLog("removeBall ball=%@ nball=%@", ball_, next_ball);
    if (removal.plate_lifted) {
        plates_ = removal.plates;
        const KSPoint centre = center();
        // The effect is named after the count before the lift: going from 1 to 0 plays
        // remove_plate1, going from 2 to 1 plays remove_plate2. A lift that leaves 2 changes the
        // state without an effect.
        if (plates_ == 0) {
            if (board_ != nullptr) {
                board_->startEffect("data/effects/remove_plate1.xml", centre);
            }
            setState("default");
        } else if (plates_ == 1) {
            if (board_ != nullptr) {
                board_->startEffect("data/effects/remove_plate2.xml", centre);
            }
            setState("plate1");
        } else if (plates_ == 2) {
            setState("plate2");
        }
        if (removal.money > 0) {
            if (Scene* s = scene()) {
                s->callOperation("coinsFromCell:", HandlerArg{KSFormat("%i", removal.money), self<Cell>()});
            }
        }
    }
    // Only the grown ball goes; a waiting ball keeps its slot.
    if (ball_) {
        removeChild(ball_.get());
    }
    if (plates_ == 0) {
        setHighlight(false);
    }
}

void Cell::frame(float dt) {
    // Puts the grown ball back at the cell's origin before the children get their frame.
    if (ball_) {
        ball_->moveTo(KSZeroPoint);
    }
    Sprite::frame(dt);
}

void Cell::mouseEnter() {
    if (board_ != nullptr) {
        Ball* selected = board_->selected();
        if (Cell* from = board_->selectedCell()) {
            // Previews the way from the selected cell. The old markers are cleared only once a new
            // path is found, so hovering over an unreachable cell leaves them in place.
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
        // A locked cell's ball and the selected ball keep their present state.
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
    // A cell with a grown ball, or with one in the middle of growing, handles the release as an
    // ordinary sprite. A waiting ball that has not started to grow does not block the move.
    if (code != msLeft || ball_ || (next_ball && next_ball->stateName() == "grow")) {
        Sprite::buttonUp(code, point);
        return;
    }
    if (board_ != nullptr) {
        board_->sendSelected(this);
    }
}

void Cell::loadFromFile(const std::string& path) {
    SpriteFileCache::load(*this, path);
}
