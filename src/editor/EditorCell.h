#pragma once
// One position of the level editor's board: a sprite of "data/gfx/board/grid.sprite.xml" ("none" for a
// position without a cell, "default", "plate1", "plate2") at (x × CELL_W, y × CELL_H), with the
// picture of its preplaced ball and the lock image as children. The mouse edits it by the board's mode
// (see `buttonUp`).

#include <cstdint>

#include "core/KSGeometry.h"
#include "scene/Sprite.h"

class EditorBoard;

class EditorCell : public Sprite {
public:
    // `plates`: −1 no cell, 0 … 2 a cell with that many plates. Unlocked, no ball.
    void initWithPlates(std::int32_t plates, std::uint32_t x, std::uint32_t y, EditorBoard* board);

    std::int32_t plates() const { return plates_; }
    bool locked() const { return locked_; }
    // The preplaced ball's type character, '0' for none.
    char16_t ballType() const { return ball_type; }
    std::uint32_t x() const { return x_; }
    std::uint32_t y() const { return y_; }

    // Shows the plate count (−1 … 2) and updates the board's plate counter.
    void setPlates(std::int32_t plates);
    // Adds or removes the image "lock" above everything of the cell; nothing when it is already so.
    void setLocked(bool locked);
    // Replaces the ball picture by one of `type` ('0': no ball); the lock stays drawn above the ball.
    void setBall(char16_t type);

    // The editing rule. A right click on an unlocked cell with a ball removes the ball, in every mode.
    // Otherwise, by the board's mode: cells and plates — left adds a level (no cell → cell → one plate →
    // two plates), right takes one away; locks — left locks, right unlocks; balls — left places the
    // board's ball type. Taking a position down to no cell keeps its ball and lock.
    void buttonUp(int code, KSPoint point) override;

    // The optional drawing pass: the board picture for the cell's plate count over its rectangle.
    void draw();
    const KSRect& trect() const { return trect_; }

    // The board forgets its cells when it goes away.
    void detachFromBoard() { board_ = nullptr; }

    using Sprite::loadFromFile;
    // Sprite files are read once per process (a board makes 153 cells at every load).
    void loadFromFile(const std::string& path) override;

private:
    std::int32_t plates_ = -1;
    bool locked_ = false;
    char16_t ball_type = u'0';
    Ref<Sprite> ball;
    EditorBoard* board_ = nullptr; // not owned: the board owns the cell
    std::uint32_t x_ = 0;
    std::uint32_t y_ = 0;
    KSRect trect_;
};
