#include "game/Ball.h"

#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Cell.h"
#include "game/SpriteFileCache.h"
#include "platform/ButtonName.h"
#include "rules/BallKind.h"
#include "scene/Animation.h"

void Ball::initWithType(char16_t type) {
    Sprite::initWithRect(KSMakeRect(0, 0, CELL_W, CELL_H), KSFormat("data/gfx/balls/%c.sprite.xml", type));
    type_ = type;
    next_ = true;
    setEnabled(false);
    setState("new");
}

bool Ball::matchWith(const Ball& other) const {
    return BallKind::joins(type_, other.type_);
}

void Ball::fire() {
    Board* b = board();
    Cell* c = cell();
    if (b != nullptr && c != nullptr) {
        b->rules().fire(
            b->rules().index(static_cast<std::int32_t>(c->x()), static_cast<std::int32_t>(c->y())));
    }
}

void Ball::onMoveEnd() {
    // A ball that ends a move stands still; a special ball acts at once.
    if (!BallKind::actsOnLanding(type_)) {
        setState("default");
    }
    if (Board* b = board()) {
        b->land(*this);
    }
}

void Ball::grow() {
    if (next_) {
        setState("grow");
    }
}

void Ball::buttonDown(int code, KSPoint point) {
    if (code == msLeft && !next_) {
        Board* b = board();
        if (b != nullptr && b->selected() != this) {
            b->setSelected(self<Ball>());
        }
    }
    Sprite::buttonDown(code, point);
}

void Ball::beforeStateSwitchToDefault() {
    if (!next_) {
        return;
    }
    if (Cell* c = cell()) {
        c->finishGrow();
    }
    next_ = false;
    setEnabled(true);
    if (Board* b = board()) {
        b->ballGrown(cell());
    }
}

void Ball::frame(float dt) {
    Sprite::frame(dt);
    // A sprite file without a "grow" animation would leave the ball growing for ever (and the board
    // never idle): such a ball finishes growing at the end of the frame in which it started.
    if (next_ && stateName() == "grow" && dynamic_cast<Animation*>(currentAnimation()) == nullptr) {
        beforeStateSwitchToDefault();
        setState("default");
    }
}

void Ball::loadFromFile(const std::string& path) {
    SpriteFileCache::load(*this, path);
}

Board* Ball::board() const {
    return getParentOfClass<Board>();
}

Cell* Ball::cell() const {
    return dynamic_cast<Cell*>(parent());
}

std::string Ball::description() const {
    return KSFormat("<Ball %c%s>", type_, next_ ? " new" : "");
}
