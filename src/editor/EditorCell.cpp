/*
 * Holds one position's plates, lock and ball, and turns mouse clicks into changes of them. A click
 * is read according to the board's mode and ends in one of the setters, which update the sprite
 * state or swap child objects. Plate changes are reported to the board, whose `frame` in turn
 * calls `draw` for the picture under the cell.
 */
#include "editor/EditorCell.h"

#include "app/Director.h"
#include "config.h"
#include "core/KSLog.h"
#include "editor/EditorBoard.h"
#include "game/SpriteFileCache.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "rules/LevelFile.h"
#include "scene/Image.h"

namespace {
constexpr const char* kGridSprite = "data/gfx/board/grid.sprite.xml";
constexpr const char* kLockImage = "data/gfx/board/lock.png";
} // namespace

// The state is set here directly and not through `setPlates`, which would make the board count its
// plates while later cells are still null.
void EditorCell::initWithPlates(std::int32_t plates, std::uint32_t x, std::uint32_t y, EditorBoard* board) {
    Sprite::initWithRect(
        KSMakeRect(static_cast<float>(x) * CELL_W, static_cast<float>(y) * CELL_H, CELL_W, CELL_H),
        kGridSprite);
    plates_ = plates;
    locked_ = false;
    ball_type = u'0';
    ball = nullptr;
    board_ = board;
    x_ = x;
    y_ = y;
    // The board pictures cover the whole board; each cell draws its own share of them.
    const float fx = SIZE_X > 0 ? 1.0f / static_cast<float>(SIZE_X) : 0.0f;
    const float fy = SIZE_Y > 0 ? 1.0f / static_cast<float>(SIZE_Y) : 0.0f;
    // With SIZE_X at 10, the cell at x = 3 would take the tenth of the picture's width that starts
    // at 0.3.
    trect_ = KSMakeRect(static_cast<float>(x) * fx, static_cast<float>(y) * fy, fx, fy);
    if (plates == 1) {
        setState("plate1");
    } else if (plates == 2) {
        setState("plate2");
    }
}

void EditorCell::setPlates(std::int32_t plates) {
    plates_ = plates;
    switch (plates) {
    case -1:
        setState("none");
        break;
    case 0:
        setState("default");
        break;
    case 1:
        setState("plate1");
        break;
    case 2:
        setState("plate2");
        break;
    // Other counts are stored but leave the sprite state as it was, and `draw` skips counts above
    // 2.
    default:
        break;
    }
    if (board_ != nullptr) {
        board_->updatePlatesCounter();
    }
}

void EditorCell::setLocked(bool locked) {
    // An unchanged value returns early, so a locked cell never gets a second "lock" child.
    if (locked_ == locked) {
        return;
    }
    locked_ = locked;
    if (!locked) {
        if (DisplayObject* lock = getChildByName("lock")) {
            removeChild(lock);
        }
        return;
    }
    auto lock = KSMake<Image>();
    lock->initWithRect(KSMakeRect(0.0f, 0.0f, CELL_W, CELL_H), std::string(kLockImage));
    lock->setName("lock");
    lock->setEnabled(false);
    addChild(lock);
}

void EditorCell::setBall(char16_t type) {
    if (ball) {
        removeChild(ball.get());
        ball = nullptr;
    }
    ball_type = type;
    // Type '0' means no ball: the old sprite is already gone, and the lock flag is left alone.
    if (type == u'0') {
        return;
    }
    const std::string file = "data/gfx/balls/" + LevelFile::utf8(type) + ".sprite.xml";
    ball = SpriteFileCache::makeSprite(KSMakeRect(0.0f, 0.0f, CELL_W, CELL_H), file);
    ball->setState("default");
    ball->setEnabled(false);
    addChild(ball);
    if (locked_) {
        // The lock is drawn above the new ball.
        setLocked(false);
        // Unlocking comes first because locking a locked cell does nothing; the pair adds a new
        // lock after the ball.
        setLocked(true);
    }
}

void EditorCell::buttonUp(int code, KSPoint) {
    // In every mode a right click first removes an unlocked ball and does nothing else. A locked
    // ball is kept, and the click goes on to the mode's own action.
    if (ball_type != u'0' && code == msRight && !locked_) {
        setBall(u'0');
        return;
    }
    if (board_ == nullptr) {
        return;
    }
    switch (board_->mode()) {
    case EMODE_BOARD:
        // Plates stay between −1 and 2: from −1, three left clicks give 0, 1 and 2, and a fourth
        // changes nothing.
        if (code == msLeft && plates_ <= 1) {
            setPlates(plates_ + 1);
        } else if (code == msRight && plates_ >= 0) {
            setPlates(plates_ - 1);
        }
        break;
    case EMODE_LOCKS:
        if (code == msLeft) {
            setLocked(true);
        } else if (code == msRight) {
            setLocked(false);
        }
        break;
    case EMODE_BALL:
        if (code == msLeft) {
            setBall(board_->ballType());
        }
        break;
    }
}

void EditorCell::draw() {
    // The plate count is the index into the three pictures, so it is checked before the cast,
    // which would turn −1 into a huge index.
    if (plates_ < 0 || plates_ > 2 || board_ == nullptr) {
        return;
    }
    Render* r = render().get();
    const ImageData* picture = board_->board_imdata()[static_cast<std::size_t>(plates_)].get();
    if (r == nullptr || picture == nullptr) {
        return;
    }
    r->setImageData(picture, trect_);
    r->drawRect(rect());
    r->setImageData(nullptr);
}

void EditorCell::loadFromFile(const std::string& path) {
    SpriteFileCache::load(*this, path);
}
