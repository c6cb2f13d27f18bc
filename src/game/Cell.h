#pragma once
// One cell of the board on screen: a sprite of "data/gfx/board/grid.sprite.xml" ("default", "plate1",
// "plate2"; a hidden child "highlight") at its board position. It holds the grown ball standing on it
// and a new ball waiting to grow; both are its children. It shows the cell of the board's rules (plates,
// lock, balls) and is where the pointer meets the board: hovering shows the selected ball's path, a
// release of the left button sends the selected ball here.

#include <cstdint>
#include <string>

#include "game/Ball.h"
#include "scene/Sprite.h"

class Board;
struct BallRemoval;

class Cell : public Sprite {
public:
    // The sprite at (x × CELL_W, y × CELL_H, CELL_W, CELL_H) with no balls, unlocked, showing its plates.
    void initWithX(std::uint32_t x, std::uint32_t y, Board* board, std::int32_t plates);

    std::uint32_t x() const { return x_; }
    std::uint32_t y() const { return y_; }
    std::int32_t plates() const { return plates_; }
    // The grown ball, or none.
    Ball* ball() const { return ball_.get(); }
    const Ref<Ball>& ballRef() const { return ball_; }
    // The new (not yet grown) ball, or none.
    Ball* nextBall() const { return next_ball.get(); }
    bool locked() const { return locked_; }
    // Neither a grown nor a new ball.
    bool empty() const { return !ball_ && !next_ball; }
    Board* board() const { return board_; }
    // The board forgets its cells when it goes away.
    void detachFromBoard() { board_ = nullptr; }
    // The cell's share of the board background picture, for the optional cell drawing pass.
    const KSRect& trect() const { return trect_; }

    // Shows a plate count; without plates the highlight goes too. (The rules keep the count.)
    void setPlates(std::int32_t count);
    // A new ball (`next`) becomes the waiting ball, any other the grown ball; the ball it replaces is
    // removed. The ball becomes the cell's last child.
    void setBall(Ref<Ball> ball);
    DisplayObject* removeChild(DisplayObject* child) override;
    // Starts the waiting ball growing when no grown ball stands on the cell (the board's rules are
    // told); true when it did.
    bool grow();
    // The waiting ball starts its "grow" animation (what the rules' growth looks like).
    void showGrowing();
    // The waiting ball becomes the grown ball (when there is none yet).
    void finishGrow();
    // Shows or hides the child "highlight".
    void setHighlight(bool on);
    // Locks or unlocks the cell (the board's rules are told).
    void setLocked(bool locked);
    // Shows the lock: locking adds the image "lock" above the cell's children; unlocking removes it.
    void showLock(bool locked);
    // The cell's part of a removal the rules made: the lifted plate (its effect, its state and its money,
    // which is offered to the screen as "coinsFromCell:" with the amount as text and the cell as
    // object, so that it can show where the money comes from; a screen without it shows nothing), then
    // the ball goes.
    void showRemoval(const BallRemoval& removal);

    void frame(float dt) override;
    void mouseEnter() override;
    void mouseLeave() override;
    void buttonUp(int code, KSPoint point) override;
    using Sprite::loadFromFile;
    void loadFromFile(const std::string& path) override;

private:
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
    Board* board_ = nullptr; // not owned: the board owns the cell
    std::int32_t plates_ = 0;
    Ref<Ball> ball_;
    Ref<Ball> next_ball;
    bool locked_ = false;
    KSRect trect_;
};
