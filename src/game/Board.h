#pragma once
// The board of one level: the grid of cells, the balls on them, every counter of the running level and
// all rules of play. It is a display object; its cells (with their balls) and the highlight layer are
// its children, and it draws the frame around the cells' shape beneath them.
//
// A level is loaded with `setFilename` and (re)started with `reset`. Moves arrive through the cells
// (pointer input) and end in `onMoveEnd`; new balls grow and appear (`grow`, `generateNewBalls`);
// special balls act through `explodeAt`, `startRocketAt`, `removeColor` and `freeze`; `frame` runs
// the clock, the rockets, the hint timer and the delayed line check, and ends the level.
//
// The board talks to its screen only by name, through its scene: heads-up display objects ("score",
// "time", "money", …) are looked up when written, and the screen operations "win", "lose",
// "lose_endless" and "showTutorial:" are called through the scene's operation registry. Whatever the
// scene does not offer is skipped, so a board runs in a plain scene or in none.
//
// Random numbers come from the game's one generator (`KSRand`); the order of the draws is part of the
// behaviour (see `generateBalls`).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/KSBoard.h"
#include "core/PropertyList.h"
#include "game/Ball.h"
#include "game/Cell.h"
#include "game/FrameSet.h"
#include "rules/GridPositions.h"
#include "scene/DisplayObject.h"

class ImageData;
class Path;
class PathFindNode;
class Rocket;
class Turn;

class Board : public DisplayObject {
public:
    // Plate count at or below which the remaining plated cells are highlighted.
    static constexpr std::uint32_t HIGHLIGHT_THRESHOLD = 3;
    // Most balls one `generateBalls` call draws random numbers for (a guard against absurd counts in
    // level files; every real count is far below it).
    static constexpr std::uint32_t MAX_GENERATED_BALLS = 1000000;

    // How the running level ended.
    enum class LevelEnd { None, Won, Lost };

    // Report of a finished level for the playing statistics (installed by the game in development mode).
    struct PlayingStat {
        std::string filename;
        std::uint32_t revision = 0;
        std::string username;
        float playtime = 0.0f;
        std::uint32_t score = 0;
        bool win = false;
    };
    using PlayingStatHook = std::function<void(const PlayingStat&)>;
    // Where a finished level is reported when `SEND_PLAYING_STAT` is on; none until set in a running game.
    static void setPlayingStatHook(PlayingStatHook hook);

    Board();
    ~Board() override;

    // ---- construction and level (board model) ----
    void init() override;
    // `init`, `setFilename`, `reset`; the rectangle is ignored.
    void initWithRect(const KSRect& rect, const std::string& filename);
    using DisplayObject::initWithRect;
    // Parses the level file into `levelData` (none when missing or not a property-list dictionary).
    void setFilename(const std::string& filename);
    const std::string& filename() const { return filename_; }
    // (Re)starts the level from the level data.
    void reset() override;
    // Every position of the board, in the rules' scan order (column by column).
    static GridPositions positions();
    // The cell at (x, y); none outside the board or where the level has no cell.
    Cell* cellAtX(std::int32_t x, std::int32_t y) const {
        return cells ? cells->objectAtX(x, y).get() : nullptr;
    }
    // A new ball of the class the type character names; none for a character outside the ball table.
    static Ref<Ball> createBallWithType(char16_t type);
    void placeBall(const Ref<Ball>& ball, std::uint32_t x, std::uint32_t y);
    const PlistDictionaryRef& levelData() const { return level_data; }
    bool endless() const { return endless_; }
    bool pause() const { return pause_; }
    void setPause(bool pause) { pause_ = pause; }
    Ball* selected() const { return selected_.get(); }
    // The cell holding the selected ball; none when nothing is selected or the ball has left its cell.
    Cell* selectedCell() const;
    void setHintTime(float seconds) { HINT_TIME = seconds; }
    float hintTime() const { return HINT_TIME; }
    const std::array<Ref<ImageData>, 3>& board_imdata() const { return board_images; }
    void addMoney(std::uint32_t amount);
    // Two more growth steps are skipped.
    void freeze();
    // A line check is due at the end of the current frame.
    void delayedRemoveLines() { delayed_remove_lines = true; }

    // ---- selection and highlights (cells and balls on screen) ----
    void setSelected(const Ref<Ball>& ball);
    // The highlight-layer object of the cell's position, or none. A layer is hidden while it holds no
    // marker, so that the empty layers cost nothing per frame.
    DisplayObject* highlightFor(const Cell* cell) const;
    // Adds a marker sprite (a path or hint marker file) to the cell's highlight layer.
    void addHighlightMarker(const Cell* cell, const std::string& sprite_file);
    void clearHighlights();
    void highlightPlates();
    // True while a ball travels along its path (it is then the board's own child).
    bool ballInFlight() const;
    // Notes the ball that has just been sent on its way (one travels at a time). Once the board has
    // settled after it, the board makes sure the player can move again (`endStalledMove`).
    void setBallInFlight(const Ref<Ball>& ball) {
        travelling = ball;
        move_settling = true;
    }
    // Nothing left to settle: no ball has an action running or queued, no ball is growing, no rocket
    // flies and no line check is pending. Effects may still be playing.
    bool idle() const;
    // Some grown ball that is not locked has a free cell beside it: the player can make a move.
    bool movePossible() const;

    // ---- path finding ----
    // A free path of orthogonal steps from start to finish (best-first, greedy); none when there is
    // none or start and finish are the same cell. The path lists the cells after the start.
    Ref<Path> findPath(const Cell* start, const Cell* finish);
    bool spaceIsBlocked(std::int32_t x, std::int32_t y) const;
    // The first node of the list at (x, y), or none.
    static PathFindNode* nodeInArray(const std::vector<Ref<PathFindNode>>& list, std::int32_t x,
                                     std::int32_t y);
    // The first node with the smallest cost, or none for an empty list.
    static PathFindNode* lowestCostNodeInArray(const std::vector<Ref<PathFindNode>>& list);

    // ---- move resolution ----
    void onMoveEnd();
    // Finds and removes all lines; true when at least one ball went.
    bool removeLines();
    // The line of three or more through the cell for its own ball (or the given one); empty otherwise.
    std::vector<Cell*> testLine(Cell* cell, std::int32_t dx, std::int32_t dy) const;
    std::vector<Cell*> testLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball) const;
    void removeBallAt(Cell* cell);
    void removeBallAt(Cell* cell, std::uint32_t multiplier);
    // Awards an achievement once per user.
    void addAchivement(const std::string& name);

    // ---- ball generation ----
    void generateNewBalls(bool resultative);
    void generateBalls(std::uint32_t count);
    // How many entries a type of weight `weight` ("probs") has in the weighted type list: the whole
    // numbers i ≥ 0 with i < 10 × weight, the product taken exactly from the 32-bit float.
    static std::uint64_t weightEntries(float weight);
    float resultativeGenerationFillRateLimit() const;
    float fillRate() const;
    void grow();
    void showTutorialForBallType(char16_t type);

    // ---- special balls ----
    void explodeAt(Cell* cell);
    void startRocketAt(const Cell* cell, std::int32_t vx, std::int32_t vy);
    void removeColor(char16_t colour, char16_t colour2, Cell* cell);
    const std::vector<Ref<Rocket>>& rockets() const { return rockets_; }

    // ---- hints ----
    // Finds the best move of all balls and shows it; returns it (none when no move completes a line).
    Ref<Turn> findPossibleTurns();
    // The same search without showing anything.
    Ref<Turn> findBestTurn();
    Ref<Turn> findBestPossibleTurnFor(Ball* ball);
    void highlightTurn(const Turn& turn);

    // ---- frame and level end ----
    void buildFrameSet();
    FrameSet* frameSetAt(std::int32_t x, std::int32_t y) const; // board position, −1 … SIZE_X / SIZE_Y
    void frame(float dt) override;
    void checkWin();
    std::int32_t plates();
    void removeAllPlates();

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
    bool highlighted() const { return highlighted_; }
    Ball* hintBall() const { return hint_ball.lock().get(); }
    bool cheat() const { return cheat_; }
    bool delayedRemoveLinesPending() const { return delayed_remove_lines; }
    float rocketsCounter() const { return rockets_counter; }
    LevelEnd levelEnd() const { return level_end; }

private:
    // The steps of `reset`, in order: the play state of a fresh level; new, empty grids; the cells,
    // locks, preplaced balls and highlight layers of the level's map; the frame around the cells; the
    // first balls; the counters and the heads-up display.
    void resetPlayState();
    void replaceGrids();
    void placeLevelCells();
    void placeFrameTiles();
    void growFirstBalls();
    void startCounters();

    // Level data helpers.
    const PlistDictionary& options() const;
    std::int32_t intOption(const char* key) const;
    // Line of `ball` through `cell` along ±(dx, dy) into `out` (room for SIZE_X + SIZE_Y cells);
    // its length when three or more, else 0.
    std::size_t collectLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball, Cell** out) const;
    // The hint search works on a snapshot of the board taken once per search (the board does not
    // change while it runs): the regions of free cells (4-connected, numbered; −1 where not free),
    // the grown ball and the plates of every position, and per tested ball type which positions'
    // balls would join its line. A path exists exactly when the target's region touches the ball's
    // cell, so only the winning move needs a path search.
    void prepareHintSearch();
    const std::uint8_t* matchRow(const Ball& tested);
    // The first target in scan order with the highest value above 0 that the ball can reach; false
    // when there is none.
    bool bestTargetFor(const Ball& ball, std::size_t origin, std::int64_t& value, std::size_t& target);
    void advanceRockets(float dt);
    // A move after which no ball can move (a special ball took the last grown balls or was the last
    // one itself; a line took them and no balls come after a line): the turn passes as after a move
    // without a line, so the level goes on, or is lost when nothing is left to grow.
    void endStalledMove();
    void lose();
    void drawFrame();
    // Scene lookups for the heads-up display; absent objects are skipped.
    DisplayObject* sceneObject(const char* name);
    void setSceneText(const char* name, const std::string& text);
    void setSceneNumber(const char* name, std::uint32_t value);
    void setSceneTime(const char* name, float seconds);
    void setSceneValue(const char* name, float value);
    void startEffectOnParent(const std::string& file);
    void sendPlayingStat(bool win);

    Ref<KSBoard<Cell>> cells;
    Ref<KSBoard<DisplayObject>> highlights;
    Ref<Ball> selected_;
    std::string filename_;
    PlistDictionaryRef level_data;
    bool delayed_remove_lines = false;
    std::int32_t freeze_ = 0;
    PlistDictionaryRef probs;
    PlistDictionaryRef delays;
    std::uint32_t turn_ = 0;
    std::vector<Ref<Ball>> balls_cache;
    std::array<Ref<ImageData>, 3> board_images;
    std::array<Ref<ImageData>, FrameSet::kTileCount> frame_images;
    Ref<KSBoard<FrameSet>> framemap;
    std::vector<Ref<Rocket>> rockets_;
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
    WeakRef<Ball> hint_ball; // not owned
    float HINT_TIME = 10.0f;
    bool highlighted_ = false;
    LevelEnd level_end = LevelEnd::None;
    WeakRef<Ball> travelling;   // not owned: the ball last sent, while it is the board's child
    bool move_settling = false; // a move was made; checked for a stall once the board is idle

    // Working memory of the path search (reused, so a search allocates only its result).
    struct SearchNode {
        std::int16_t x;
        std::int16_t y;
        std::int32_t cost;
        std::int32_t parent; // index into search_nodes, −1 for the start
    };
    std::vector<SearchNode> search_nodes;
    std::vector<std::uint64_t> search_open; // heap of (cost << 32 | node index)
    std::vector<std::uint8_t> search_seen;
    std::vector<std::int16_t> hint_regions;
    std::vector<GridPosition> hint_targets; // the free cells (region ≥ 0) in scan order
    std::vector<Ball*> hint_balls;
    std::vector<std::int32_t> hint_plates;
    std::vector<char16_t> hint_types;
    std::vector<std::uint8_t> hint_match; // one row of SIZE_X × SIZE_Y flags per entry of hint_types
    // Working memory of the line checks.
    mutable std::vector<std::uint32_t> cell_stamps;
    mutable std::uint32_t stamp = 0;
};
