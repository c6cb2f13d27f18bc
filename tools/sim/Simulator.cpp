#include "Simulator.h"

#include <cstdlib>

#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/Turn.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "rules/LevelFile.h"
#include "scene/Scene.h"

namespace {

// Where the board stands in the scene: away from the origin, so that the pointer's scene points are
// really translated down to the cells.
constexpr KSPoint kBoardOrigin{36.0f, 200.0f};

} // namespace

std::string Simulator::levelFileProblem(const std::string& path) {
    if (path.empty()) {
        return "no level file given (the path is empty)";
    }
    if (KSIsDirectory(path)) {
        return "'" + path + "' is a folder, not a level file";
    }
    if (!KSFileExists(path)) {
        return "'" + path + "' does not exist";
    }
    if (!KSFileReadable(path)) {
        return "'" + path + "' cannot be read";
    }
    const PlistDictionaryRef level = LevelFile::read(path);
    if (!level) {
        return "'" + path + "' is not a level file (not a property list with a dictionary at its root)";
    }
    const PlistDictionaryRef& options = level->get("options").asDictionary();
    const std::u16string map = options ? LevelFile::gridString(options->get("map")) : std::u16string();
    const std::size_t positions = static_cast<std::size_t>(SIZE_X) * SIZE_Y;
    for (std::size_t i = 0; i < positions; ++i) {
        if (LevelFile::gridChar(map, i) != u'0') {
            return "";
        }
    }
    return "'" + path + "' is not a level file (its map has no cells)";
}

void Simulator::prepareDirector(bool with_renderer) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    GraphicsDevice::setDefaultPacing(false);
    Director::setSize(KSMakeSize(1024.0f, 768.0f));
    if (with_renderer) {
        Director::openOffscreenWindow(KSMakeSize(1024.0f, 768.0f), false);
        if (Render* r = Director::render().get()) {
            r->setSimulate(true);
        }
    }
    Director::muteSound(true);
    Director::setFixedFrameTime(kFrameSeconds);
    Director::startLoop();
}

void Simulator::load(const std::string& level_file, std::uint32_t seed) {
    scene_ = KSMake<Scene>();
    scene_->init();
    Director::setScene(scene_);
    board_ = DisplayObject::make<Board>();
    board_->moveTo(kBoardOrigin);
    scene_->addChild(board_);
    seedGenerator(seed);
    board_->setFilename(level_file);
    // The runner's players are new ones, without money.
    board_->setStartingMoney(0);
    board_->reset();
    settle();
}

BoardRules& Simulator::rules() {
    return board_->rules();
}

bool Simulator::idle() const {
    return board_->idle();
}

void Simulator::settle() {
    const int max_frames = static_cast<int>(kMaxSettleSeconds / kFrameSeconds);
    for (int i = 0; i < max_frames && !idle(); ++i) {
        Director::runIteration();
    }
    // The effects started beside the board only decorate. Those still playing once the board has
    // settled go, so that a long game does not drag along every effect whose file never ends it.
    const std::vector<Ref<DisplayObject>> children = scene_->children();
    for (const Ref<DisplayObject>& child : children) {
        if (child != board_) {
            scene_->removeChild(child.get());
        }
    }
}

KSPoint Simulator::cellCentre(int x, int y) const {
    const KSPoint origin = board_->position();
    return KSMakePoint(origin.x + (static_cast<float>(x) + 0.5f) * CELL_W,
                       origin.y + (static_cast<float>(y) + 0.5f) * CELL_H);
}

bool Simulator::play(int x1, int y1, int x2, int y2) {
    Board& b = *board_;
    Cell* from = b.cellAtX(x1, y1);
    Cell* to = b.cellAtX(x2, y2);
    // What a person could not do is refused before any input, so that a refused move leaves the board
    // exactly as it was (a click would select the ball).
    bool possible = from != nullptr && to != nullptr && from->ball() != nullptr && to->ball() == nullptr &&
                    !(to->nextBall() != nullptr && to->nextBall()->stateName() == "grow") &&
                    b.findPath(from, to);
    if (possible) {
        const KSPoint p1 = cellCentre(x1, y1);
        scene_->mouseMove(p1);
        scene_->buttonDown(msLeft, p1);
        scene_->buttonUp(msLeft, p1);
        possible = b.selected() != nullptr && b.selected() == from->ball();
    }
    if (possible) {
        const KSPoint p2 = cellCentre(x2, y2);
        scene_->mouseMove(p2);
        scene_->buttonDown(msLeft, p2);
        scene_->buttonUp(msLeft, p2);
        possible = b.ballInFlight();
        if (!possible && b.selected() != nullptr) {
            Ref<Ball> ball = b.selected()->self<Ball>();
            b.setSelected(nullptr);
            ball->setState("default");
        }
    }
    if (possible) {
        settle();
    }
    return possible;
}

BoardRules::BestMove Simulator::hint() {
    // The board shows the hint too.
    Ref<Turn> turn = board_->findPossibleTurns();
    if (!turn || turn->fromCell() == nullptr || turn->toCell() == nullptr) {
        return {};
    }
    const BoardRules& r = board_->rules();
    return {r.index(static_cast<std::int32_t>(turn->fromCell()->x()),
                    static_cast<std::int32_t>(turn->fromCell()->y())),
            r.index(static_cast<std::int32_t>(turn->toCell()->x()),
                    static_cast<std::int32_t>(turn->toCell()->y())),
            turn->result()};
}
