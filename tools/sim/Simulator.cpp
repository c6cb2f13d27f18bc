#include "Simulator.h"

#include "BoardState.h"

#include <charconv>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSJson.h"
#include "core/KSRandom.h"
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

std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    std::string word;
    while (stream >> word) {
        result.push_back(word);
    }
    return result;
}

bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

const char* boolText(bool value) {
    return value ? "true" : "false";
}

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
    KSResetRand(); // the level starts from a known place in the sequence, whatever ran before
    for (std::uint64_t i = 0, n = std::uint64_t{seed} * kSeedStride; i < n; ++i) {
        KSRand();
    }
    board_->setFilename(level_file);
    board_->reset();
    settle();
}

void Simulator::start(const std::string& level_file, std::uint32_t seed) {
    load(level_file, seed);
    reply(stateLine());
}

void Simulator::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!execute(line)) {
            return;
        }
    }
}

bool Simulator::execute(const std::string& line) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) {
        error("empty command");
        return true;
    }
    const std::string& command = w[0];
    if (command == "quit" && w.size() == 1) {
        return false;
    }
    if (command == "state" && w.size() == 1) {
        reply(stateLine());
    } else if (command == "hint" && w.size() == 1) {
        hint();
    } else if (command == "move") {
        int v[4] = {0, 0, 0, 0};
        if (w.size() != 5) {
            error("move takes four numbers: X1 Y1 X2 Y2");
            return true;
        }
        for (int i = 0; i < 4; ++i) {
            if (!parseInt(w[static_cast<std::size_t>(i) + 1], v[i])) {
                error("not a whole number: " + w[static_cast<std::size_t>(i) + 1]);
                return true;
            }
        }
        move(v[0], v[1], v[2], v[3]);
    } else if (command == "quit" || command == "state" || command == "hint") {
        error(command + " takes no arguments");
    } else {
        error("unknown command: " + command);
    }
    return true;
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

void Simulator::move(int x1, int y1, int x2, int y2) {
    const bool possible = play(x1, y1, x2, y2);
    std::string line = stateLine();
    line.pop_back(); // the closing brace
    reply(line + ", \"rejected\": " + boolText(!possible) + "}");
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

void Simulator::hint() {
    Ref<Turn> turn = board_->findPossibleTurns();
    if (!turn || turn->fromCell() == nullptr || turn->toCell() == nullptr) {
        reply("{\"hint\": null}");
        return;
    }
    reply(KSFormat("{\"hint\": [%u, %u, %u, %u, %u]}", turn->fromCell()->x(), turn->fromCell()->y(),
                   turn->toCell()->x(), turn->toCell()->y(), turn->result()));
}

std::string Simulator::stateLine() const {
    return boardStateLine(*board_);
}

void Simulator::reply(const std::string& json) {
    out << json << '\n';
    out.flush();
}

void Simulator::error(const std::string& message) {
    reply("{\"error\": " + KSJsonString(message) + "}");
}
