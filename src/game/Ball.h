#pragma once
// A ball on the board: a sprite of its type's sprite file ("data/gfx/balls/%c.sprite.xml"). A ball is
// made new (`next` true, state "new", disabled), starts growing when its cell lets it ("grow"), and
// becomes its cell's grown ball when the growing animation has played once. A grown ball can be
// selected with the left button and sent along a path (see Cell). What a ball does (which lines it
// joins, what it does when moved or hit) is the board's rules' (rules/BallKind.h); the special balls'
// classes give their kinds their own sprites and defaults.

#include <string>

#include "scene/Sprite.h"

class Board;
class Cell;

class Ball : public Sprite {
public:
    // Loads the type's sprite with the rectangle (0, 0, CELL_W, CELL_H); the ball is new and disabled.
    void initWithType(char16_t type);

    char16_t type() const { return type_; }
    // True while the ball is new or growing.
    bool next() const { return next_; }

    // Whether `other` (the ball a line is tested for) joins a line through this ball (`BallKind::joins`).
    bool matchWith(const Ball& other) const;
    // Hit by an explosion or a rocket: the board's rules fire the ball's cell.
    void fire();
    // The player's move of this ball has ended in its new cell: the board's rules resolve it.
    void onMoveEnd();
    // Starts the growing animation of a new ball.
    void grow();

    void buttonDown(int code, KSPoint point) override;
    void beforeStateSwitchToDefault() override;
    void frame(float dt) override;
    using Sprite::loadFromFile;
    void loadFromFile(const std::string& path) override;

    // The board the ball belongs to (an ancestor), or none.
    Board* board() const;
    // The cell holding the ball (its parent), or none while it travels or after its removal.
    Cell* cell() const;

    std::string description() const override;

private:
    char16_t type_ = u'0';
    bool next_ = true;
};
