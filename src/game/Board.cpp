// The board model: construction, the level file and the restart, ball creation, selection and the
// highlight layer. The rules live in the other Board*.cpp files, one per area of play.

#include "game/Board.h"

#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSContext.h"
#include "core/KSLog.h"
#include "game/Badball.h"
#include "game/Bomb.h"
#include "game/Freeze.h"
#include "game/Hameleon.h"
#include "game/RemC.h"
#include "game/Rocket.h"
#include "game/RocketBall.h"
#include "game/SpriteFileCache.h"
#include "game/Turn.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "rules/LevelFile.h"
#include "scene/Scene.h"

namespace {
// Where the running game reports finished levels.
class PlayingStatReporting : public KSContextPart {
public:
    static constexpr int kRank = kGameRank;
    Board::PlayingStatHook hook;
};

Board::PlayingStatHook& statHook() {
    return KSContext::current().part<PlayingStatReporting>().hook;
}
} // namespace

void Board::setPlayingStatHook(PlayingStatHook hook) {
    statHook() = std::move(hook);
}

Board::Board() = default;

Board::~Board() {
    KSLog("Board dealloc");
    if (cells) {
        for (const auto [x, y] : GridPositions(cells->width(), cells->height())) {
            if (const Ref<Cell>& cell = cells->objectAtX(x, y)) {
                cell->detachFromBoard();
            }
        }
    }
    balls_cache.clear();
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
    level_data = nullptr;
    delays = nullptr;
    probs = nullptr;
    delayed_remove_lines = false;
    freeze_ = 0;
    balls_cache.clear();
    if (Render* r = render().get()) {
        static const char* const board_files[] = {
            "data/gfx/board/board_01.png", "data/gfx/board/board_02.png", "data/gfx/board/board_03.png"};
        for (std::size_t i = 0; i < board_images.size(); ++i) {
            board_images[i] = r->loadImage(board_files[i]);
        }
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
    rockets_.clear();
    rockets_counter = 0.0f;
    endless_ = false;
    play_time = 0.0f;
    setStateStop(true);
    hint_ball.reset();
}

void Board::initWithRect(const KSRect&, const std::string& filename) {
    init();
    setFilename(filename);
    reset();
}

void Board::setFilename(const std::string& filename) {
    KSLog("loading level from %@", filename);
    level_data = LevelFile::read(filename);
    filename_ = filename;
}

const PlistDictionary& Board::options() const {
    static const PlistDictionary none;
    if (!level_data) {
        return none;
    }
    const PlistDictionaryRef& dictionary = level_data->get("options").asDictionary();
    return dictionary ? *dictionary : none;
}

std::int32_t Board::intOption(const char* key) const {
    return LevelFile::intValue(options().get(key));
}

void Board::reset() {
    resetPlayState();
    replaceGrids();
    placeLevelCells();
    placeFrameTiles();
    growFirstBalls();
    startCounters();
}

GridPositions Board::positions() {
    return {SIZE_X, SIZE_Y};
}

void Board::resetPlayState() {
    cheat_ = false;
    pause_ = false;
    moves_ = 0;
    hint_ball.reset();
    HINT_TIME = 10.0f;
    highlighted_ = false;
    KSReleaseLater(std::move(selected_));
    selected_ = nullptr;
    travelling.reset();
    move_settling = false;
    level_end = LevelEnd::None;
    // A restarted level starts fresh: no pending growth steps to skip, no rockets from the previous
    // board, no line check left over.
    freeze_ = 0;
    rockets_.clear();
    rockets_counter = 0.0f;
    delayed_remove_lines = false;
}

void Board::replaceGrids() {
    clear();
    if (cells) {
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

void Board::placeLevelCells() {
    const PlistDictionary& opts = options();
    const std::u16string map = LevelFile::gridString(opts.get("map"));
    const std::u16string locks = LevelFile::gridString(opts.get("locks"));
    const std::u16string balls = LevelFile::gridString(opts.get("preplaced_balls"));
    probs = level_data ? level_data->get("probs").asDictionary() : nullptr;
    delays = level_data ? level_data->get("delays").asDictionary() : nullptr;

    endless_ = true;
    for (const auto [x, y] : positions()) {
        const auto column = static_cast<std::uint32_t>(x);
        const auto row = static_cast<std::uint32_t>(y);
        const std::size_t i = static_cast<std::size_t>(row) * SIZE_X + column;
        const char16_t m = LevelFile::gridChar(map, i);
        const char16_t b = LevelFile::gridChar(balls, i);
        const char16_t l = LevelFile::gridChar(locks, i);
        if (m == u'0') {
            continue;
        }
        auto cell = KSMake<Cell>();
        cell->initWithX(column, row, this, static_cast<std::int32_t>(m) - static_cast<std::int32_t>(u'1'));
        if (m != u'1') {
            endless_ = false;
        }
        cells->setObject(cell, x, y);
        addChild(cell);
        if (b != u'0') {
            if (Ref<Ball> ball = createBallWithType(b)) {
                placeBall(ball, column, row);
                showTutorialForBallType(b);
            }
        }
        auto layer = DisplayObject::makeWithRect(cell->rect());
        highlights->setObject(layer, x, y);
        layer->setEnabled(false);
        layer->setVisible(false);
        addChild(layer);
        if (l != u'0') {
            cell->setLocked(true);
        }
    }
    KSLog("loading done");
}

void Board::placeFrameTiles() {
    FrameSet::Images images{};
    for (std::size_t i = 0; i < frame_images.size(); ++i) {
        images[i] = frame_images[i].get();
    }
    // The frame map has a ring of one tile around the board: tile (i, j) sits at board position (i − 1, j −
    // 1).
    for (const auto [i, j] : GridPositions(SIZE_X + 2, SIZE_Y + 2)) {
        const KSRect r = KSMakeRect((static_cast<float>(i) - 1.0f) * CELL_W,
                                    (static_cast<float>(j) - 1.0f) * CELL_H, CELL_W, CELL_H);
        framemap->setObject(FrameSet::initWithRect(r, images), i, j);
    }
    buildFrameSet();
    KSLog("building frame set done");
}

void Board::growFirstBalls() {
    turn_ = 0;
    grow();
    const std::int32_t initial = intOption("initial_balls");
    if (initial > 0) {
        generateBalls(static_cast<std::uint32_t>(initial));
    }
    grow();
    KSLog("growing generating done");
}

void Board::startCounters() {
    score_ = 0;
    play_time = 0.0f;
    gold_time = LevelFile::floatValue(options().get("gold_time"));
    cascade_ = 0;
    explosions = 0;
    level_money = 0;
    current_money = 0;
    if (PlistDictionaryRef user = UserManager::selectedUser()) {
        const std::int64_t tokens = user->get("tokens").intValue();
        current_money = tokens < 0              ? 0u
                        : tokens > 0xFFFFFFFFll ? 0xFFFFFFFFu
                                                : static_cast<std::uint32_t>(tokens);
    }

    setSceneNumber("money", current_money);
    setSceneValue("gold_time_progress", gold_time > play_time ? (gold_time - play_time) / gold_time : 0.0f);
    setSceneTime("gold_time_value", gold_time);

    time_from_last_turn = 0.0f;
}

namespace {
// A special ball of one kind, initialised with its own defaults.
template <class T> Ref<Ball> makeSpecialBall() {
    auto ball = KSMake<T>();
    ball->initDefault();
    return ball;
}
} // namespace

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
        static const char16_t colours[5][2] = {
            {u'1', u'1'}, {u'2', u'7'}, {u'3', u'6'}, {u'4', u'4'}, {u'5', u'5'}};
        const auto* pair = colours[type - u'c'];
        auto ball = KSMake<RemC>();
        ball->initWithType(type, pair[0], pair[1]);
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

void Board::placeBall(const Ref<Ball>& ball, std::uint32_t x, std::uint32_t y) {
    if (Cell* cell = cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) {
        cell->setBall(ball);
    }
}

Cell* Board::selectedCell() const {
    if (!selected_) {
        return nullptr;
    }
    Cell* cell = selected_->cell();
    return cell != nullptr && cell->ball() == selected_.get() && cell->board() == this ? cell : nullptr;
}

void Board::addMoney(std::uint32_t amount) {
    current_money += amount;
    level_money += amount;
}

void Board::freeze() {
    freeze_ += 2;
}

void Board::setSelected(const Ref<Ball>& ball) {
    KSLog("setSelected");
    if (ball && selected_) {
        selected_->setState("default");
    }
    KSReleaseLater(std::move(selected_));
    selected_ = ball;
    if (ball) {
        startEffect("data/effects/move_start.xml",
                    KSMakePoint(rect().size.width * 0.5f, rect().size.height * 0.5f));
    }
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

void Board::addHighlightMarker(const Cell* cell, const std::string& sprite_file) {
    if (DisplayObject* layer = highlightFor(cell)) {
        layer->addChild(SpriteFileCache::makeSprite(KSZeroRect, sprite_file));
        layer->setVisible(true);
    }
}

void Board::clearHighlights() {
    highlighted_ = false;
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
    return ball && ball->parent() == this && ball->hasAction();
}

bool Board::idle() const {
    if (delayed_remove_lines || !rockets_.empty() || ballInFlight()) {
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
        if (const Ball* ball = cell->nextBall();
            ball != nullptr && (ball->hasAction() || ball->stateName() == "grow")) {
            return false;
        }
    }
    return true;
}

bool Board::movePossible() const {
    static constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
    for (const auto [x, y] : positions()) {
        const Cell* cell = cellAtX(x, y);
        if (cell == nullptr || cell->ball() == nullptr || cell->locked()) {
            continue;
        }
        for (const auto& step : kSteps) {
            // A waiting ball does not block a path; a growing one blocks the cell as a target.
            const Cell* next =
                cellAtX(static_cast<std::int32_t>(x) + step[0], static_cast<std::int32_t>(y) + step[1]);
            if (next != nullptr && next->ball() == nullptr &&
                (next->nextBall() == nullptr || next->nextBall()->stateName() != "grow")) {
                return true;
            }
        }
    }
    return false;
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
    if (auto* progress = dynamic_cast<KSProgressDisplay*>(sceneObject(name))) {
        progress->setValue(value);
    }
}

void Board::startEffectOnParent(const std::string& file) {
    if (DisplayObject* p = parent()) {
        p->startEffect(file, center());
    }
}

void Board::sendPlayingStat(bool win) {
    if (!SEND_PLAYING_STAT || !statHook()) {
        return;
    }
    PlayingStat stat;
    stat.filename = filename_;
    if (level_data) {
        const std::int64_t revision = level_data->get("revision").intValue();
        stat.revision = revision < 0 ? 0u : static_cast<std::uint32_t>(revision);
    }
    if (PlistDictionaryRef user = UserManager::selectedUser()) {
        stat.username = user->get("name").stringValue();
    }
    stat.playtime = play_time;
    stat.score = score_;
    stat.win = win;
    statHook()(stat);
}
