#pragma once
// The rules of one level, as a model of their own: the cells with their plates and locks, the balls on
// them, the generator and its draws, moves, the path search, lines and the cascade, special balls,
// hints, score and money, the win and the loss, the fill limit, the freeze and the endless mode.
//
// It knows no display object, no director and no player's record: it is given a level (the parsed
// level file) and the money the player starts with, it is told what the player and the clock do, and it
// reports what happens through a `RulesListener`. The board on screen (game/Board.h) animates those
// reports; the fast runner (`FixedFramePlay`) runs the clock itself, without a screen.
//
// Time enters in four places, each told by whoever runs the clock, in this order within a frame:
//   1. `advanceRockets` (dt): rockets fly one cell per 0.05 s, also while the level is paused;
//   2. `advanceClock` (dt): the play time and the time since the last move, while not paused;
//   3. `finishGrowing` (cell) for each ball whose growing has played out, and `land` when the ball
//      sent has arrived;
//   4. `endFrame`: the line check that growth asked for, the loss of a full board, and the turn that
//      passes when a settled move leaves nothing able to move.
// A move is `send` (the ball leaves its cell), the ball's journey, then `land`.
//
// Cells are numbered row by row (index = y × width + x). Every walk over the board that the rules
// depend on goes column by column (x outer, y inner): the order of random draws and which of equal
// moves is found first follow from it.
//
// Random numbers come from the game's one generator (`KSRand`): the shuffle of the empty cells, then
// for each new ball one draw for its default colour and, when the level has "probs", one for the pick
// from the weighted type list. Nothing else draws.

#include <cstdint>
#include <string>
#include <vector>

#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "rules/RulesListener.h"

class BoardRules {
public:
    // Plate count at or below which the remaining plated cells are worth pointing out.
    static constexpr std::uint32_t HIGHLIGHT_THRESHOLD = 3;
    // Most balls one generation draws random numbers for (a guard against absurd counts in level
    // files; every real count is far below it).
    static constexpr std::uint32_t MAX_GENERATED_BALLS = 1000000;
    // Seconds a rocket takes from one cell to the next.
    static constexpr float kRocketStep = 0.05f;

    enum class LevelEnd { None, Won, Lost };

    // One position of the board.
    struct Cell {
        bool exists = false;
        bool locked = false;
        // The waiting ball has started growing.
        bool growing = false;
        // The lock lies over the grown (waiting) ball: the ball was in the cell before the lock, as a
        // preplaced ball is, so the pointer reaches the lock and the ball cannot be selected.
        bool ball_under_lock = false;
        bool next_under_lock = false;
        std::int32_t plates = 0;
        char16_t ball = 0; // the grown ball's type, 0 for none
        char16_t next = 0; // the waiting (new or growing) ball's type, 0 for none

        // Neither a grown nor a waiting ball.
        bool empty() const { return ball == 0 && next == 0; }
    };

    // A rocket in flight: a board position and a direction of one cell a step.
    struct Rocket {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t vx = 0;
        std::int32_t vy = 0;
    };

    // A move the hint search found: the ball's cell, the target and what the move is worth (cells of
    // the lines it completes plus their plates, minus the plates of the cell it leaves).
    struct BestMove {
        std::int32_t from = -1;
        std::int32_t to = -1;
        std::uint32_t value = 0;
    };

    BoardRules();

    // ---- the level ----
    // The parsed level file (none: a level without cells). Takes effect at the next `reset`.
    void setLevel(PlistDictionaryRef level_data);
    const PlistDictionaryRef& levelData() const { return level_data; }
    // Where the reports go; none by default. Not owned: it must outlive its use.
    void setListener(RulesListener* listener) { listener_ = listener; }
    RulesListener* listener() const { return listener_; }
    // Whether the rules write their log lines (on by default; a runner that plays thousands of moves a
    // second turns them off).
    void setLogging(bool on) { logging_ = on; }
    // (Re)starts the level: cells, locks and preplaced balls from the level's map, then the first balls
    // grow, the initial balls come and grow. `money` is the player's balance to start from.
    void reset(std::uint32_t money);

    // ---- the grid ----
    std::int32_t width() const { return width_; }
    std::int32_t height() const { return height_; }
    std::int32_t area() const { return width_ * height_; }
    bool inside(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    std::int32_t index(std::int32_t x, std::int32_t y) const { return y * width_ + x; }
    std::int32_t xOf(std::int32_t i) const { return i % width_; }
    std::int32_t yOf(std::int32_t i) const { return i / width_; }
    // The cell at (x, y); none outside the board or where the level has no cell.
    const Cell* cellAt(std::int32_t x, std::int32_t y) const {
        return inside(x, y) && cells_[static_cast<std::size_t>(index(x, y))].exists
                   ? &cells_[static_cast<std::size_t>(index(x, y))]
                   : nullptr;
    }
    // Every position, cell or not.
    const Cell& cell(std::int32_t i) const { return cells_[static_cast<std::size_t>(i)]; }
    bool endless() const { return endless_; }

    // Puts a ball into the cell at (x, y) as the screen or a test does by hand: a waiting ball, or a
    // grown one with `grown`. It replaces a ball of the same kind there. Reports nothing. False when
    // there is no cell or the type makes no ball.
    bool placeBall(char16_t type, std::int32_t x, std::int32_t y, bool grown = false);
    // The lock of a cell, set by hand (reports nothing); a ball already there lies under it.
    void setLocked(std::int32_t x, std::int32_t y, bool locked);
    // Sets a cell's plates by hand (reports nothing).
    void setPlates(std::int32_t x, std::int32_t y, std::int32_t plates);

    // ---- moves ----
    // The grown ball at (x, y) can be picked up by the pointer (it is not under a lock).
    bool canSelect(std::int32_t x, std::int32_t y) const;
    // A free path of orthogonal steps from one cell to another: the cell indexes after the start up to
    // and including the target, into `steps`. False (and `steps` empty) when there is none, when start
    // and target are the same cell or when either is no cell.
    bool findPath(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y,
                  std::vector<std::int32_t>& steps);
    // Outside the board, no cell, or a grown ball there.
    bool spaceIsBlocked(std::int32_t x, std::int32_t y) const;
    // Whether a grown ball at `from` may be sent to `to` as the player sends it: a grown ball to
    // move, a target without a grown ball and whose waiting ball is not growing, a path between them
    // and no other ball on its way.
    bool canSend(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y);
    // The ball leaves its cell on its way to the target (the journey is the caller's); `steps` gets
    // its path. False, with nothing changed, when `canSend` says no.
    bool send(std::int32_t from_x, std::int32_t from_y, std::int32_t to_x, std::int32_t to_y,
              std::vector<std::int32_t>& steps);
    // The ball sent lands: it stands in its target, and its move is resolved (a plain ball, chameleon
    // or bad ball ends a move; a special ball acts). Nothing happens when no ball travels.
    void land();
    bool ballInFlight() const { return flight_type != 0; }
    char16_t flyingType() const { return flight_type; }
    std::int32_t flightTarget() const { return flight_to; }

    // ---- the rules of a move (each runs as the move's end runs it) ----
    void onMoveEnd();
    // Finds and removes all lines; true when at least one ball went.
    bool removeLines();
    // The cells of the line through cell `i` along ±(dx, dy) for a ball of type `tested`, the cell
    // first; empty when shorter than three. The walk stops at `exclude` (the tested ball's own cell
    // when it stands elsewhere).
    std::vector<std::int32_t> testLine(std::int32_t i, std::int32_t dx, std::int32_t dy, char16_t tested,
                                       std::int32_t exclude = -1) const;
    // Removes the grown ball of cell `i` with points at `multiplier`; a lock is only opened.
    void removeBallAt(std::int32_t i, std::uint32_t multiplier = 1);
    void addMoney(std::uint32_t amount);
    void generateNewBalls(bool resultative);
    void generateBalls(std::uint32_t count);
    // Entries of a weight in the weighted type list: the whole numbers i ≥ 0 with i < 10 × weight, the
    // product taken exactly from the 32-bit float.
    static std::uint64_t weightEntries(float weight);
    float resultativeGenerationFillRateLimit() const;
    // Share of cells holding a grown ball; a single free cell counts as full; 0 without cells.
    float fillRate() const;
    // Starts every waiting ball growing, or takes one growth step of a freeze instead.
    void grow();
    // The cell's waiting ball starts growing when no grown ball stands there; true when it did.
    bool growCell(std::int32_t i);
    // The cell's growing ball has grown: it becomes the cell's grown ball and a line check is due at
    // the end of the frame.
    void finishGrowing(std::int32_t i);
    // A line check is due at the end of the frame.
    void delayedRemoveLines() { delayed_remove_lines = true; }
    void freeze() { freeze_ += 2; }
    // The grown ball of cell `i` is hit by an explosion or a rocket (what it does depends on its kind).
    void fire(std::int32_t i);
    void explodeAt(std::int32_t i);
    void startRocketAt(std::int32_t i, std::int32_t vx, std::int32_t vy);
    void removeColor(char16_t colour, char16_t colour2);

    // ---- time ----
    void advanceRockets(float dt);
    void advanceClock(float dt);
    // `frames` frames of `dt` in which only time passes: no rocket flies and no line check is due, and
    // the board has not settled (so the end of those frames does nothing). The rockets' counter and the
    // clocks advance as that many calls of `advanceRockets` and `advanceClock` would advance them.
    void advanceQuietFrames(std::uint64_t frames, float dt);
    // The end of a frame: the delayed line check and the loss of a full board, then the turn that
    // passes when a settled move left nothing able to move.
    void endFrame();
    // Nothing left to settle: no ball travels or grows, no rocket flies, no line check is due, and no
    // turn is due to pass on a board where nothing can move (a move ends settled: every pass of the
    // stall rule belongs to it).
    bool idle() const { return settled() && !stallPending(); }
    // No ball travels or grows, no rocket flies and no line check is due.
    bool settled() const {
        return !delayed_remove_lines && rockets_.empty() && flight_type == 0 && growing_count == 0;
    }
    // A settled move left nothing able to move: the next end of a frame lets a turn pass.
    bool stallPending() const {
        return move_settling && !pause_ && level_end == LevelEnd::None && settled() && !movePossible();
    }
    // Some grown ball that is not locked has a free cell beside it (a waiting ball does not block a
    // path; a growing one blocks its cell as a target).
    bool movePossible() const;
    // The time since the last move or hint starts again.
    void restartHintTimer() { time_from_last_turn = 0.0f; }

    // ---- hints ----
    // The most valuable move that completes a line at once (the first ball and target in scan order
    // among equals), with its path in `steps` when given; none (from = −1) when no move completes a line.
    BestMove findBestTurn(std::vector<std::int32_t>* steps = nullptr);
    // The same for the grown ball of one cell (locked or not).
    BestMove findBestTurnFor(std::int32_t x, std::int32_t y, std::vector<std::int32_t>* steps = nullptr);

    // ---- the level's end ----
    void checkWin();
    // The plates left on all cells (reports `platesFew` when they are few).
    std::int32_t plates();
    // The plates left, counted without reporting.
    std::int32_t platesLeft() const;
    // Development cheat: every plate goes, and the level counts as won with the cheat.
    void removeAllPlates();
    void lose();

    // ---- counters ----
    std::uint32_t score() const { return score_; }
    std::uint32_t cascade() const { return cascade_; }
    std::uint32_t moves() const { return moves_; }
    std::uint32_t turn() const { return turn_; }
    std::int32_t freezeCount() const { return freeze_; }
    std::uint32_t currentMoney() const { return current_money; }
    std::uint32_t levelMoney() const { return level_money; }
    float playTime() const { return play_time; }
    float goldTime() const { return gold_time; }
    float timeFromLastTurn() const { return time_from_last_turn; }
    bool pause() const { return pause_; }
    void setPause(bool pause) { pause_ = pause; }
    bool cheat() const { return cheat_; }
    bool delayedRemoveLinesPending() const { return delayed_remove_lines; }
    float rocketsCounter() const { return rockets_counter; }
    const std::vector<Rocket>& rockets() const { return rockets_; }
    LevelEnd levelEnd() const { return level_end; }
    // A move was sent and is not yet over (its landing, lines, explosions, rockets and growth); the
    // board is checked for a stall once it has settled.
    bool moveSettling() const { return move_settling; }

private:
    template <class... Args> void log(std::string_view format, const Args&... args) const {
        if (logging_) {
            KSLog(format, args...);
        }
    }
    Cell& at(std::int32_t i) { return cells_[static_cast<std::size_t>(i)]; }
    void setGrowing(Cell& c, bool growing) {
        growing_count += static_cast<std::int32_t>(growing) - static_cast<std::int32_t>(c.growing);
        c.growing = growing;
    }
    void readOptions();
    void placeLevelCells();
    void growFirstBalls();
    // The number of cells of the line through `i` (the cell included) into `out`, or 0 when shorter
    // than three.
    std::size_t collectLine(std::int32_t i, std::int32_t dx, std::int32_t dy, char16_t tested,
                            std::int32_t exclude, std::int32_t* out) const;
    // Every line of three or more through a grown ball into `found_cells` (see removeLines).
    void findLines();
    void placeNewBall(std::int32_t i, char16_t type);
    void tutorialForBall(char16_t type);
    void advanceRocketStep();
    // A move after which no ball can move: the turn passes as after a move without a line.
    void endStalledMove();
    // Hints: a snapshot of the board taken once per search (regions of free cells, plates, on grids with
    // a border), and per tested type the positions whose balls would join its line, every free
    // cell's value as a target and the targets in order of value (see BoardRulesHints.cpp).
    struct HintType {
        std::vector<std::uint8_t> match;  // per padded position: its ball joins the tested type's line
        std::vector<std::int64_t> base;   // per free cell: its value, less the moving ball's plates
        std::vector<std::int32_t> ranked; // the free cells that complete a line, best first
    };
    void prepareHintSearch();
    HintType& hintType(char16_t tested);
    // The value of target `t` for the tested type, with the runs ending at `origin` (−1: nowhere), less
    // the moving ball's plates; false when it completes no line.
    bool targetValue(const HintType& table, std::int32_t t, std::int32_t origin, std::int64_t& value) const;
    bool bestTargetFor(char16_t type, std::int32_t origin, std::int64_t& value, std::int32_t& target);
    // A position on the hint search's grids with a border (see prepareHintSearch).
    std::int32_t paddedIndex(std::int32_t i) const { return (yOf(i) + 1) * (width_ + 2) + xOf(i) + 1; }
    // The position in the scan order (column by column).
    std::int32_t scanKey(std::int32_t i) const { return xOf(i) * height_ + yOf(i); }

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<Cell> cells_;
    std::int32_t growing_count = 0;     // cells whose waiting ball is growing
    RulesListener* listener_ = nullptr; // not owned
    bool logging_ = true;
    PlistDictionaryRef level_data;

    // The level's options, read at `reset`.
    struct TypeWeight {
        char16_t type = 0;         // first character of the key, 0 for an empty key
        std::uint64_t entries = 0; // entries in the type list
        std::int64_t delay = 0;    // first generation turn at which the type may be picked
    };
    bool has_probs = false;
    std::vector<TypeWeight> type_weights; // in the key order of "probs"
    std::int32_t option_balls = 0;
    std::int32_t option_rballs = 0;
    std::int32_t option_rate_limit = 0;
    std::int32_t option_colors = 0;
    std::int32_t option_initial_balls = 0;

    bool delayed_remove_lines = false;
    std::int32_t freeze_ = 0;
    std::uint32_t turn_ = 0;
    std::vector<Rocket> rockets_;
    float rockets_counter = 0.0f;
    bool endless_ = false;
    std::uint32_t score_ = 0;
    float play_time = 0.0f;
    float gold_time = 0.0f;
    std::uint32_t cascade_ = 0;
    float time_from_last_turn = 0.0f;
    bool pause_ = false;
    std::uint32_t moves_ = 0;
    bool cheat_ = false;
    std::uint32_t explosions = 0;
    std::uint32_t current_money = 0;
    std::uint32_t level_money = 0;
    LevelEnd level_end = LevelEnd::None;
    char16_t flight_type = 0;    // the ball on its way, 0 when none travels
    std::int32_t flight_to = -1; // its target cell
    bool move_settling = false;

    // Working memory, kept between calls so that the rules allocate nothing in a running game.
    struct SearchNode {
        std::int16_t x;
        std::int16_t y;
        std::int32_t cost;
        std::int32_t parent; // index into search_nodes, −1 for the start
    };
    std::vector<SearchNode> search_nodes;
    std::vector<std::uint64_t> search_open; // heap of (cost << 32 | node index)
    std::vector<std::uint8_t> search_seen;
    std::vector<std::int32_t> send_steps;
    std::vector<std::int32_t> found_cells;
    std::vector<std::uint8_t> padded_balls;
    std::vector<std::int32_t> distinct_cells;
    std::vector<std::uint32_t> cell_stamps;
    std::uint32_t stamp = 0;
    std::vector<std::int32_t> empty_cells;
    std::vector<std::int16_t> hint_regions;
    std::vector<std::int16_t> hint_padded_regions; // the same on the grid with a border
    std::vector<std::int32_t> hint_padded_plates;  // the cells' plates on the grid with a border
    std::vector<char16_t> hint_types;
    std::vector<HintType> hint_tables;         // one per entry of hint_types (kept for their memory)
    std::vector<std::uint8_t> hint_marks;      // per position: already a candidate target
    std::vector<std::int32_t> hint_candidates; // the free cells beside joining balls (see hintType)
    std::vector<std::int32_t> region_pending;
};
