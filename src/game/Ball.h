#pragma once
// A ball on the board: a sprite of its type's sprite file ("data/gfx/balls/%c.sprite.xml"). A ball is
// made new (`next` true, state "new", disabled), starts growing when its cell lets it ("grow"), and
// becomes its cell's grown ball when the growing animation has played once. A grown ball can be
// selected with the left button and sent along a path (see Cell). Special balls derive from it and
// override `matchWith`, `fire` and `onMoveEnd`.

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

    // Whether `other` (the ball a line is tested for) joins a line through this ball. The answer
    // depends on the other ball's type alone (the hint search relies on it).
    virtual bool matchWith(const Ball& other) const;
    // Hit by an explosion or a rocket.
    virtual void fire();
    // The player's move of this ball has ended in its new cell.
    virtual void onMoveEnd();
    // Starts the growing animation of a new ball.
    virtual void grow();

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
