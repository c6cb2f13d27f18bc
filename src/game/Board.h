#pragma once
// The board of one level on screen: the grid of cells, the balls on them, the highlight layer and the
// frame around the cells' shape. It is a display object; its cells (with their balls) and the highlight
// layer are its children, and it draws the frame beneath them.
//
// The rules of play are not its own: it holds the level's rules (`BoardRules`, rules/BoardRules.h),
// tells them what the player and the clock do, and shows what they report, in the order and at the
// moment they report it. The player's moves arrive through the cells (pointer input): a move is sent
// to the rules when the ball sets off and lands when its journey's last action runs. Growth ends when
// a ball's "grow" animation has played; rockets, the clock and the end of each frame are the rules'
// part of `frame`.
//
// A level is loaded with `setFilename` and (re)started with `reset`. The board talks to its screen only
// by name, through its scene: heads-up display objects ("score", "time", "money", …) are looked up when
// written, and the screen operations "win", "lose", "lose_endless", "showTutorial:", "coinsFromCell:"
// and "addAchivement:" are called through the scene's operation registry. Whatever the scene does not
// offer is skipped, so a board runs in a plain scene or in none. The board knows no player: the money a
// level starts with is given to it (`setStartingMoney`), and what a level's end means for the player's
// record is the screen's to write.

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
#include "rules/BoardRules.h"
#include "rules/GridPositions.h"
#include "rules/RulesListener.h"
#include "scene/DisplayObject.h"

class ImageData;
class Path;
class PathFindNode;
class Turn;

class Board : public DisplayObject, private RulesListener {
public:
    static constexpr std::uint32_t HIGHLIGHT_THRESHOLD = BoardRules::HIGHLIGHT_THRESHOLD;
    static constexpr std::uint32_t MAX_GENERATED_BALLS = BoardRules::MAX_GENERATED_BALLS;

    // How the running level ended.
    using LevelEnd = BoardRules::LevelEnd;

    // Report of a finished level for the playing statistics. The screen's sender adds the player.
    struct PlayingStat {
        std::string filename;
        std::uint32_t revision = 0;
        float playtime = 0.0f;
        std::uint32_t score = 0;
        bool win = false;
    };
    using PlayingStatHook = std::function<void(const PlayingStat&)>;
    // Where a finished level is reported when `SEND_PLAYING_STAT` is on; none until set in a running game.
    static void setPlayingStatHook(PlayingStatHook hook);

    Board();
    ~Board() override;

    // ---- construction and level ----
    void init() override;
    // `init`, `setFilename`, `reset`; the rectangle is ignored.
    void initWithRect(const KSRect& rect, const std::string& filename);
    using DisplayObject::initWithRect;
    // Parses the level file into `levelData` (none when missing or not a property-list dictionary).
    void setFilename(const std::string& filename);
    const std::string& filename() const { return filename_; }
    // The money the player has when a level starts (0 until the screen sets it).
    void setStartingMoney(std::uint32_t money) { starting_money = money; }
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
    // Puts the ball into the cell at (x, y) (a new ball waits there, a grown one stands there).
    void placeBall(const Ref<Ball>& ball, std::uint32_t x, std::uint32_t y);
    const PlistDictionaryRef& levelData() const { return rules_.levelData(); }
    bool endless() const { return rules_.endless(); }
    bool pause() const { return rules_.pause(); }
    void setPause(bool pause) { rules_.setPause(pause); }
    Ball* selected() const { return selected_.get(); }
    // The cell holding the selected ball; none when nothing is selected or the ball has left its cell.
    Cell* selectedCell() const;
    void setHintTime(float seconds) { HINT_TIME = seconds; }
    float hintTime() const { return HINT_TIME; }
    // The clock the hint search's duration is logged with (seconds); none: not measured.
    void setClock(std::function<float()> clock) { clock_ = std::move(clock); }
    const std::array<Ref<ImageData>, 3>& board_imdata() const { return board_images; }
    void addMoney(std::uint32_t amount) { rules_.addMoney(amount); }
    // Two more growth steps are skipped.
    void freeze() { rules_.freeze(); }
    // A line check is due at the end of the current frame.
    void delayedRemoveLines() { rules_.delayedRemoveLines(); }
    // The rules of the level.
    BoardRules& rules() { return rules_; }
    const BoardRules& rules() const { return rules_; }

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
    // Sends the selected ball from its cell to `to`: the rules let it go (see `BoardRules::send`), and it
    // travels as the board's child, cell by cell. False, with nothing changed, when it may not go.
    bool sendSelected(Cell* to);
    // The ball sent has arrived in its cell (the last action of its journey): the rules resolve the move.
    void land(Ball& ball);
    // The ball in the cell has finished growing.
    void ballGrown(Cell* cell);
    // Nothing left to settle: no ball travels or grows, no rocket flies, no line check is pending and no
    // turn is due to pass on a board where nothing can move. Effects may still be playing.
    bool idle() const;
    // Some grown ball that is not locked has a free cell beside it: the player can make a move.
    bool movePossible() const { return rules_.movePossible(); }

    // ---- path finding ----
    // A free path of orthogonal steps from start to finish (best-first, greedy); none when there is
    // none or start and finish are the same cell. The path lists the cells after the start.
    Ref<Path> findPath(const Cell* start, const Cell* finish);
    bool spaceIsBlocked(std::int32_t x, std::int32_t y) const { return rules_.spaceIsBlocked(x, y); }
    // The first node of the list at (x, y), or none.
    static PathFindNode* nodeInArray(const std::vector<Ref<PathFindNode>>& list, std::int32_t x,
                                     std::int32_t y);
    // The first node with the smallest cost, or none for an empty list.
    static PathFindNode* lowestCostNodeInArray(const std::vector<Ref<PathFindNode>>& list);

    // ---- move resolution ----
    void onMoveEnd() { rules_.onMoveEnd(); }
    // Finds and removes all lines; true when at least one ball went.
    bool removeLines() { return rules_.removeLines(); }
    // The line of three or more through the cell for its own ball (or the given one); empty otherwise.
    std::vector<Cell*> testLine(Cell* cell, std::int32_t dx, std::int32_t dy) const;
    std::vector<Cell*> testLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball) const;
    void removeBallAt(Cell* cell, std::uint32_t multiplier = 1);
    // Offers the achievement to the screen ("addAchivement:"), which keeps it once per player.
    void addAchivement(const std::string& name);

    // ---- ball generation ----
    void generateNewBalls(bool resultative) { rules_.generateNewBalls(resultative); }
    void generateBalls(std::uint32_t count) { rules_.generateBalls(count); }
    static std::uint64_t weightEntries(float weight) { return BoardRules::weightEntries(weight); }
    float resultativeGenerationFillRateLimit() const { return rules_.resultativeGenerationFillRateLimit(); }
    float fillRate() const { return rules_.fillRate(); }
    void grow() { rules_.grow(); }
    void showTutorialForBallType(char16_t type);

    // ---- special balls ----
    void explodeAt(Cell* cell);
    void startRocketAt(const Cell* cell, std::int32_t vx, std::int32_t vy);
    void removeColor(char16_t colour, char16_t colour2, Cell* cell);
    const std::vector<BoardRules::Rocket>& rockets() const { return rules_.rockets(); }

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
    void checkWin() { rules_.checkWin(); }
    std::int32_t plates() { return rules_.plates(); }
    void removeAllPlates();
    // Starts an effect on the board's parent at the board's centre (nothing without a parent).
    void startEffectOnParent(const std::string& file);

    // ---- counters ----
    std::uint32_t score() const { return rules_.score(); }
    std::uint32_t cascade() const { return rules_.cascade(); }
    std::uint32_t moves() const { return rules_.moves(); }
    std::uint32_t turn() const { return rules_.turn(); }
    std::int32_t freezeCount() const { return rules_.freezeCount(); }
    std::uint32_t currentMoney() const { return rules_.currentMoney(); }
    std::uint32_t levelMoney() const { return rules_.levelMoney(); }
    float playTime() const { return rules_.playTime(); }
    float goldTime() const { return rules_.goldTime(); }
    float timeFromLastTurn() const { return rules_.timeFromLastTurn(); }
    bool highlighted() const { return highlighted_; }
    Ball* hintBall() const { return hint_ball.lock().get(); }
    bool cheat() const { return rules_.cheat(); }
    bool delayedRemoveLinesPending() const { return rules_.delayedRemoveLinesPending(); }
    float rocketsCounter() const { return rules_.rocketsCounter(); }
    LevelEnd levelEnd() const { return rules_.levelEnd(); }

private:
    // What the rules report, shown.
    void cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) override;
    void cellLocked(std::int32_t x, std::int32_t y) override;
    void ballPlaced(std::int32_t x, std::int32_t y, char16_t type) override;
    void growthStarted(std::int32_t x, std::int32_t y) override;
    void moveEnded() override;
    void cellUnlocked(std::int32_t x, std::int32_t y) override;
    void ballRemoved(const BallRemoval& removal) override;
    void linesChecked(std::uint32_t removed, std::uint32_t cascade) override;
    void explosionEnded(ExplosionEffect effect) override;
    void platesFew() override;
    void tutorialDue(const std::string& name) override;
    void levelWon(const WinBonus& bonus) override;
    void levelLost() override;

    // The steps of `reset`: the screen's part of a fresh level; new, empty grids; the frame around the
    // cells; the heads-up display.
    void resetPlayState();
    void replaceGrids();
    void placeFrameTiles();
    void showCounters();

    std::int32_t indexOf(const Cell* cell) const;
    // A path of the rules (cell indexes) as cells.
    Ref<Path> pathOf(const std::vector<std::int32_t>& steps) const;
    Ref<Turn> turnOf(const BoardRules::BestMove& move, const std::vector<std::int32_t>& steps) const;
    void drawFrame();
    // Scene lookups for the heads-up display; absent objects are skipped.
    DisplayObject* sceneObject(const char* name);
    void setSceneText(const char* name, const std::string& text);
    void setSceneNumber(const char* name, std::uint32_t value);
    void setSceneTime(const char* name, float seconds);
    void setSceneValue(const char* name, float value);
    void callSceneOperation(const char* name, const std::string& text = {});
    void sendPlayingStat(bool win);

    BoardRules rules_;
    Ref<KSBoard<Cell>> cells;
    Ref<KSBoard<DisplayObject>> highlights;
    Ref<Ball> selected_;
    std::string filename_;
    std::uint32_t starting_money = 0;
    std::array<Ref<ImageData>, 3> board_images;
    std::array<Ref<ImageData>, FrameSet::kTileCount> frame_images;
    Ref<KSBoard<FrameSet>> framemap;
    WeakRef<Ball> hint_ball; // not owned
    float HINT_TIME = 10.0f;
    bool highlighted_ = false;
    WeakRef<Ball> travelling; // not owned: the ball last sent, while it is the board's child
    std::function<float()> clock_;
    std::vector<std::int32_t> steps; // working memory for paths
};
