// The board on screen: construction, the level file and the restart, the cells the rules build, ball
// creation and placement, selection and the highlight layer. The other Board*.cpp files show the other
// areas of play.

#include "game/Board.h"

#include "config.h"
#include "core/KSContext.h"
#include "core/KSLog.h"
#include "game/Badball.h"
#include "game/Bomb.h"
#include "game/Freeze.h"
#include "game/Hameleon.h"
#include "game/RemC.h"
#include "game/RocketBall.h"
#include "game/SpriteFileCache.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "rules/BallKind.h"
#include "rules/LevelFile.h"
#include "scene/LoadingProgress.h"
#include "scene/Scene.h"

namespace {
// Where the running game reports finished levels.
class PlayingStatReporting : public KSContextPart {
public:
    static constexpr int kRank = kGameRank;
    Board::PlayingStatHook hook;
};

// The hook belongs to the current KSContext. The returned reference lets setPlayingStatHook assign
// it and sendPlayingStat test and call it.
Board::PlayingStatHook& statHook() {
    return KSContext::current().part<PlayingStatReporting>().hook;
}
} // namespace

void Board::setPlayingStatHook(PlayingStatHook hook) {
    statHook() = std::move(hook);
}

Board::Board() {
    rules_.setListener(this);
}

Board::~Board() {
    KSLog("Board dealloc");
    // The listener goes first, so the rules cannot report to a board that is being torn down.
    rules_.setListener(nullptr);
    if (cells) {
        // Cells are reference counted and can outlive the board, so each one is detached before
        // the grid lets go of it.
        for (const auto [x, y] : GridPositions(cells->width(), cells->height())) {
            if (const Ref<Cell>& cell = cells->objectAtX(x, y)) {
                cell->detachFromBoard();
            }
        }
    }
    cells = nullptr;
    highlights = nullptr;
    framemap = nullptr;
    KSLog("Board dealloc done");
}

void Board::init() {
    DisplayObject::init();
    KSRect own = rect();
    own.size = KSMakeSize(static_cast<float>(SIZE_X) * CELL_W, static_cast<float>(SIZE_Y) * CELL_H);
    setRect(own);
    framemap = nullptr;
    highlights = nullptr;
    cells = nullptr;
    selected_ = nullptr;
    filename_.clear();
    rules_.setLevel(nullptr);
    // Without a renderer no images are loaded, and the rest of the initialisation still runs.
    if (Render* r = render().get()) {
        static const char* const board_files[] = {
            "data/gfx/board/board_01.png", "data/gfx/board/board_02.png", "data/gfx/board/board_03.png"};
        for (std::size_t i = 0; i < board_images.size(); ++i) {
            board_images[i] = r->loadImage(board_files[i]);
        }
        // The position in this list is the tile index that placeFrameTiles passes on to FrameSet,
        // so the order matters. The loop below runs to the size of frame_images, so the list needs
        // at least that many names.
        static const char* const tile_files[] = {
            "top.png",
            "right.png",
            "bottom.png",
            "left.png",
            "corner_in_top_right.png",
            "corner_in_bottom_right.png",
            "corner_in_bottom_left.png",
            "corner_in_top_left.png",
            "corner_out_top_right.png",
            "corner_out_bottom_right.png",
            "corner_out_bottom_left.png",
            "corner_out_top_left.png",
        };
        for (std::size_t i = 0; i < frame_images.size(); ++i) {
            frame_images[i] = r->loadImage(std::string("data/gfx/board/frame/") + tile_files[i]);
        }
    }
    setStateStop(true);
    hint_ball.reset();
}

// The order is fixed: init clears the file name and the level, so setFilename has to follow it,
// and reset builds the cells from the level just read.
void Board::initWithRect(const KSRect&, const std::string& filename) {
    init();
    setFilename(filename);
    reset();
}

void Board::setFilename(const std::string& filename) {
    KSLog("loading level from %@", filename);
    rules_.setLevel(LevelFile::read(filename));
    filename_ = filename;
}

// The grids must be new before the rules reset, because the rules answer with cellMade, ballPlaced
// and cellLocked, which write into them. The frame follows the cells' shape and the counters read
// the rules' fresh values, so both come last.
void Board::reset() {
    resetPlayState();
    replaceGrids();
    // The rules build the cells (`cellMade`, `ballPlaced`, `cellLocked`), start the first balls growing
    // and bring the initial ones.
    rules_.reset(starting_money);
    placeFrameTiles();
    showCounters();
}

GridPositions Board::positions() {
    return {SIZE_X, SIZE_Y};
}

void Board::resetPlayState() {
    hint_ball.reset();
    // A value given through setHintTime therefore lasts only until the next reset.
    HINT_TIME = 10.0f;
    highlighted_ = false;
    KSReleaseLater(std::move(selected_));
    selected_ = nullptr;
    travelling.reset();
}

void Board::replaceGrids() {
    clear();
    if (cells) {
        // The old cells are detached while the grid can still list them; after the move below they
        // could no longer be reached from here.
        for (const auto [x, y] : GridPositions(cells->width(), cells->height())) {
            if (const Ref<Cell>& cell = cells->objectAtX(x, y)) {
                cell->detachFromBoard();
            }
        }
    }
    KSReleaseLater(std::move(cells));
    KSReleaseLater(std::move(highlights));
    KSReleaseLater(std::move(framemap));
    cells = KSBoard<Cell>::initWithWidth(SIZE_X, SIZE_Y);
    highlights = KSBoard<DisplayObject>::initWithWidth(SIZE_X, SIZE_Y);
    framemap = KSBoard<FrameSet>::initWithWidth(SIZE_X + 2, SIZE_Y + 2);
}

// Called by the rules during their reset. Without grids there is nowhere to record the cell, so
// the call does nothing.
void Board::cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) {
    if (!cells || !highlights) {
        return;
    }
    auto cell = KSMake<Cell>();
    cell->initWithX(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), this, plates);
    cells->setObject(cell, x, y);
    addChild(cell);
    // The cell's highlight layer comes right after it.
    auto layer = DisplayObject::makeWithRect(cell->rect());
    highlights->setObject(layer, x, y);
    // The layer starts hidden; addHighlightMarker shows it with its first marker and
    // clearHighlights hides it again.
    layer->setEnabled(false);
    layer->setVisible(false);
    addChild(layer);
}

void Board::cellLocked(std::int32_t x, std::int32_t y) {
    if (Cell* cell = cellAtX(x, y)) {
        cell->setLocked(true);
    }
}

// The rules already know this ball, so it goes straight into the cell; placeBall would report it
// back to them. A type outside the ball table gives no ball and leaves the cell as it was.
void Board::ballPlaced(std::int32_t x, std::int32_t y, char16_t type) {
    Cell* cell = cellAtX(x, y);
    Ref<Ball> ball = createBallWithType(type);
    if (cell != nullptr && ball) {
        cell->setBall(ball);
    }
}

void Board::placeFrameTiles() {
    // The tiles receive bare pointers, while frame_images holds the references to the images.
    FrameSet::Images images{};
    for (std::size_t i = 0; i < frame_images.size(); ++i) {
        images[i] = frame_images[i].get();
    }
    // The frame map has a ring of one tile around the board: tile (i, j) sits at board position (i − 1, j −
    // 1).
    for (const auto [i, j] : GridPositions(SIZE_X + 2, SIZE_Y + 2)) {
        // Tile (0, 0) lands at (−CELL_W, −CELL_H), above and left of the board, and tile (SIZE_X +
        // 1, 1) starts at SIZE_X * CELL_W, just past the right edge.
        const KSRect r = KSMakeRect((static_cast<float>(i) - 1.0f) * CELL_W,
                                    (static_cast<float>(j) - 1.0f) * CELL_H, CELL_W, CELL_H);
        framemap->setObject(FrameSet::initWithRect(r, images), i, j);
    }
    buildFrameSet();
    KSLog("building frame set done");
}

void Board::showCounters() {
    const float gold_time = rules_.goldTime();
    const float play_time = rules_.playTime();
    setSceneNumber("money", rules_.currentMoney());
    // The share of the gold time still left: with 60 seconds of gold time and 15 played, (60 − 15)
    // / 60 gives 0.75. Once the play time reaches the gold time the value stays at 0, and a gold
    // time of 0 is not divided by.
    setSceneValue("gold_time_progress", gold_time > play_time ? (gold_time - play_time) / gold_time : 0.0f);
    setSceneTime("gold_time_value", gold_time);
}

namespace {
// A special ball of one kind, initialised with its own defaults.
template <class T> Ref<Ball> makeSpecialBall() {
    auto ball = KSMake<T>();
    ball->initDefault();
    return ball;
}
} // namespace

// Characters '1' to '7' are plain balls that differ only in type; the later ones need their own
// classes. Any other character, '0' included, gives null, so callers have to test the result.
Ref<Ball> Board::createBallWithType(char16_t type) {
    if (type >= u'1' && type <= u'7') {
        auto ball = KSMake<Ball>();
        ball->initWithType(type);
        return ball;
    }
    switch (type) {
    case u'8':
        return makeSpecialBall<Hameleon>();
    case u'9':
        return makeSpecialBall<Bomb>();
    case u'a':
        return makeSpecialBall<Badball>();
    case u'b':
        return makeSpecialBall<Freeze>();
    case u'c':
    case u'd':
    case u'e':
    case u'f':
    case u'g': {
        const BallKind::RemoverColours colours = BallKind::removerColours(type);
        auto ball = KSMake<RemC>();
        ball->initWithType(type, colours.first, colours.second);
        return ball;
    }
    case u'h':
    case u'i':
    case u'j':
    case u'k': {
        auto ball = KSMake<RocketBall>();
        ball->initWithType(type);
        return ball;
    }
    default:
        return nullptr;
    }
}

// Updates the screen and the rules together so that they agree on the cell. The last argument
// tells the rules whether the ball is grown, the opposite of next(). Without a cell or a ball
// neither side is touched.
void Board::placeBall(const Ref<Ball>& ball, std::uint32_t x, std::uint32_t y) {
    Cell* cell = cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    if (cell == nullptr || !ball) {
        return;
    }
    cell->setBall(ball);
    rules_.placeBall(ball->type(), static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), !ball->next());
}

Cell* Board::selectedCell() const {
    if (!selected_) {
        return nullptr;
    }
    Cell* cell = selected_->cell();
    // Having a cell as parent is not enough: the ball must be that cell's grown ball and the cell
    // must still belong to this board. A travelling ball is the board's own child, so its cell()
    // is already null above.
    return cell != nullptr && cell->ball() == selected_.get() && cell->board() == this ? cell : nullptr;
}

// Cells without a position here, whether null or belonging to another board, give −1.
std::int32_t Board::indexOf(const Cell* cell) const {
    return cell != nullptr && cell->board() == this
               ? rules_.index(static_cast<std::int32_t>(cell->x()), static_cast<std::int32_t>(cell->y()))
               : -1;
}

void Board::setSelected(const Ref<Ball>& ball) {
    KSLog("setSelected");
    // The old ball returns to "default" only when another selection replaces it; clearing the
    // selection with null leaves its state alone.
    if (ball && selected_) {
        selected_->setState("default");
    }
    KSReleaseLater(std::move(selected_));
    selected_ = ball;
    if (ball) {
        startEffect("data/effects/move_start.xml",
                    KSMakePoint(rect().size.width * 0.5f, rect().size.height * 0.5f));
    }
    // This must come before the "selected" state is set: it puts the hinted ball back to
    // "default", and that may be the very ball now being selected.
    clearHighlights();
    if (selected_) {
        selected_->setState("selected");
    }
}

DisplayObject* Board::highlightFor(const Cell* cell) const {
    if (cell == nullptr || !highlights) {
        return nullptr;
    }
    return highlights->objectAtX(static_cast<std::int32_t>(cell->x()), static_cast<std::int32_t>(cell->y()))
        .get();
}

// Markers add up on a layer until clearHighlights empties it.
void Board::addHighlightMarker(const Cell* cell, const std::string& sprite_file) {
    if (DisplayObject* layer = highlightFor(cell)) {
        layer->addChild(SpriteFileCache::makeSprite(KSZeroRect, sprite_file));
        layer->setVisible(true);
    }
}

void Board::clearHighlights() {
    highlighted_ = false;
    // The hint is a weak reference, so a ball that has been destroyed in the meantime is simply
    // skipped.
    if (Ref<Ball> ball = hint_ball.lock()) {
        ball->setState("default");
    }
    hint_ball.reset();
    if (!highlights) {
        return;
    }
    for (const auto [x, y] : positions()) {
        if (DisplayObject* layer = highlights->objectAtX(x, y).get()) {
            if (layer->hasChildren()) {
                layer->clear();
            }
            layer->setVisible(false);
        }
    }
}

void Board::highlightPlates() {
    for (const auto [x, y] : positions()) {
        Cell* cell = cellAtX(x, y);
        if (cell != nullptr && cell->plates() > 0) {
            cell->setHighlight(true);
        }
    }
}

bool Board::ballInFlight() const {
    const Ref<Ball> ball = travelling.lock();
    // The weak reference can still point to the ball after it has landed, so it counts as flying
    // only while it is the board's own child and has an action to run.
    return ball && ball->parent() == this && ball->hasAction();
}

bool Board::idle() const {
    if (!rules_.idle() || ballInFlight()) {
        return false;
    }
    for (const auto [x, y] : positions()) {
        const Cell* cell = cellAtX(x, y);
        if (cell == nullptr) {
            continue;
        }
        if (const Ball* ball = cell->ball(); ball != nullptr && ball->hasAction()) {
            return false;
        }
        // A ball merely waiting in state "new" does not keep the board busy; one that is growing
        // or has an action does.
        if (const Ball* ball = cell->nextBall();
            ball != nullptr && (ball->hasAction() || ball->stateName() == "grow")) {
            return false;
        }
    }
    return true;
}

// ---- the screen, by name ----

DisplayObject* Board::sceneObject(const char* name) {
    Scene* s = scene();
    return s != nullptr ? s->getChildByName(name) : nullptr;
}

void Board::setSceneText(const char* name, const std::string& text) {
    if (DisplayObject* object = sceneObject(name)) {
        object->setText(text);
    }
}

void Board::setSceneNumber(const char* name, std::uint32_t value) {
    if (DisplayObject* object = sceneObject(name)) {
        object->setText(KSFormat("%i", value));
    }
}

void Board::setSceneTime(const char* name, float seconds) {
    if (DisplayObject* object = sceneObject(name)) {
        object->setTime(seconds);
    }
}

void Board::setSceneValue(const char* name, float value) {
    // The cast covers both a missing object and one that is no progress display; either way
    // nothing is written.
    if (auto* progress = dynamic_cast<KSProgressDisplay*>(sceneObject(name))) {
        progress->setValue(value);
    }
}

void Board::callSceneOperation(const char* name, const std::string& text) {
    if (Scene* s = scene()) {
        // An empty text means a call without an argument, so an operation cannot be handed an
        // empty string this way.
        if (text.empty()) {
            s->callOperation(name);
        } else {
            s->callOperation(name, HandlerArg{text, nullptr});
        }
    }
}

void Board::startEffectOnParent(const std::string& file) {
    if (DisplayObject* p = parent()) {
        p->startEffect(file, center());
    }
}

void Board::sendPlayingStat(bool win) {
    // With reporting off or no hook set, the report is not even put together.
    if (!SEND_PLAYING_STAT || !statHook()) {
        return;
    }
    PlayingStat stat;
    stat.filename = filename_;
    if (const PlistDictionaryRef& level = rules_.levelData()) {
        const std::int64_t revision = level->get("revision").intValue();
        // A negative revision becomes 0; a plain cast would turn −3 into 4294967293. Without level
        // data the revision keeps its default of 0.
        stat.revision = revision < 0 ? 0u : static_cast<std::uint32_t>(revision);
    }
    stat.playtime = rules_.playTime();
    stat.score = rules_.score();
    stat.win = win;
    statHook()(stat);
}
