#pragma once
// What the rules report while they work: the board on screen animates it, the fast runner ignores it,
// tests record it. Every report is plain data and comes at the moment the rule takes effect, in the
// order of the rules, so that a screen that acts on each report in turn shows what happens in the
// order it happens. Positions are board cells (x to the right, y downwards).
//
// A listener must not change the rules' state while it is being told something, with one exception:
// it may pause the level (`BoardRules::setPause`), as a popup shown for a tutorial or for the level's
// end does; the rules then go on as a paused level does.

#include <cstdint>
#include <string>

// One ball taken by a line, an explosion, a rocket or a remover (never a lock only opened: see
// `RulesListener::cellUnlocked`).
struct BallRemoval {
    std::int32_t x = 0;
    std::int32_t y = 0;
    char16_t type = 0;         // the ball taken
    bool plate_lifted = false; // a plate of the cell went with it
    std::int32_t plates = 0;   // plates left on the cell
    std::uint32_t money = 0;   // what the lifted plate paid: 10 for the first of two, 1 for the last
    std::uint32_t points = 0;  // what the ball earned
};

// The picture of a finished explosion: none inside a chain, one for a single bomb, a bigger one for
// the first bomb of a chain.
enum class ExplosionEffect { None, Single, Chain };

// The time bonus of a won level.
struct WinBonus {
    float time = 0.0f;       // seconds left of the gold time, 0 when it has run out
    std::uint32_t money = 0; // one unit a whole ten seconds of it
};

class RulesListener {
public:
    virtual ~RulesListener() = default;

    // A level is being built (`BoardRules::reset`): a cell with its plates, then any preplaced ball in
    // it (`ballPlaced`), then its lock.
    virtual void cellMade(std::int32_t /*x*/, std::int32_t /*y*/, std::int32_t /*plates*/) {}
    virtual void cellLocked(std::int32_t /*x*/, std::int32_t /*y*/) {}
    // A new ball waits in the cell (preplaced or generated); it is not grown yet.
    virtual void ballPlaced(std::int32_t /*x*/, std::int32_t /*y*/, char16_t /*type*/) {}
    // The waiting ball of the cell starts growing. Whoever runs the clock reports its end
    // (`BoardRules::finishGrowing`).
    virtual void growthStarted(std::int32_t /*x*/, std::int32_t /*y*/) {}
    // The ball just sent has landed (`BoardRules::land`) and stands in its new cell; what it does
    // follows.
    virtual void ballLanded(std::int32_t /*x*/, std::int32_t /*y*/, char16_t /*type*/) {}
    // A move of a ball that ends a move (a plain ball, chameleon or bad ball) is being resolved.
    virtual void moveEnded() {}
    // A removal only opened the cell's lock; the ball stays.
    virtual void cellUnlocked(std::int32_t /*x*/, std::int32_t /*y*/) {}
    virtual void ballRemoved(const BallRemoval& /*removal*/) {}
    // A check for lines is over: `removed` distinct balls went (0 when none); `cascade` is the cascade
    // count the removal was paid at (before it was raised). The level's end, if this decided it,
    // follows.
    virtual void linesChecked(std::uint32_t /*removed*/, std::uint32_t /*cascade*/) {}
    // A bomb's explosion is over (the chain of bombs it set off included).
    virtual void explosionEnded(ExplosionEffect /*effect*/) {}
    // The plates left are few (at most `BoardRules::HIGHLIGHT_THRESHOLD`): the cells that still have one
    // are worth pointing out. Reported each time the plates are counted for the win.
    virtual void platesFew() {}
    // A tutorial is due: a special ball's ("ball_9", "remc", "rocket", …) when one is placed, and
    // "plates" or "endless" at the third move.
    virtual void tutorialDue(const std::string& /*name*/) {}
    // The level ends. The level is paused from here on.
    virtual void levelWon(const WinBonus& /*bonus*/) {}
    virtual void levelLost() {}
};
