/*
 * Builds, drives and reads one Board for the tests. load() writes a level to the temporary folder,
 * puts a new board in the scene or leaves it outside, resets it and runs frames until it is idle.
 * Clicks are sent to the scene at points worked out from the board's position, and the outcome is
 * read back as characters, rows and effect names. The helpers that use the board need load()
 * first, or a test that sets the board itself.
 */
#include "BoardFixture.h"

#include <cstdlib>
#include <fstream>

#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSRandom.h"
#include "game/SpriteFileCache.h"

void RecordingScene::init() {
    Scene::init();
    // The lambda keeps only the pointer, which is enough because the names are string literals and
    // outlive the loop.
    for (const char* name : {"win", "lose", "lose_endless"}) {
        registerOperation(name, Operation([this, name] { calls.emplace_back(name); }));
    }
    for (const char* name : {"showTutorial:", "addAchivement:"}) {
        registerOperation(name, OperationWithArg([this, name](const HandlerArg& arg) {
                              calls.push_back(std::string(name) + arg.text);
                          }));
    }
}

void BoardTest::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Director::shutdown();
    Director::setBaseDataPath(std::string(QM_GAME_ROOT) + "/");
    Director::setFixedFrameTime(1.0f / 60.0f);
    KSResetRand();
    scene = KSMake<RecordingScene>();
    scene->init();
}

void BoardTest::TearDown() {
    // The fixture drops its own references before the director shuts down, so it does not keep the
    // board or scene alive past that point.
    board = nullptr;
    scene = nullptr;
    Director::shutdown();
}

std::string BoardTest::writeLevel(const LevelSpec& spec, const std::string& name) {
    std::string path = dir.file(name + ".plist.xml");
    std::ofstream(path) << levelText(spec);
    return path;
}

// The board joins the scene before reset(), because reset() already offers tutorials for preplaced
// balls through the scene's operations. The effects from loading are thrown away at the end, so a
// test sees only those it causes.
Board& BoardTest::load(const LevelSpec& spec, bool in_scene) {
    board = DisplayObject::make<Board>();
    board->moveTo(KSMakePoint(20.0f, 100.0f));
    board->setStartingMoney(money);
    if (in_scene) {
        scene->addChild(board);
    }
    board->setFilename(writeLevel(spec));
    board->reset();
    settle();
    takeEffects();
    return *board;
}

void BoardTest::settle(float seconds) {
    // An idle board runs no frame. The default limit is 60 * 60 = 3600 frames, and reaching it
    // raises no failure, so a test that depends on rest must check idle() itself.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !board->idle(); ++i) {
        frames(1);
    }
}

void BoardTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        // The scene advances its children, so a board inside it must not be stepped separately as
        // well.
        if (board->parent() != nullptr) {
            scene->frame(1.0f / 60.0f);
        } else {
            board->frame(1.0f / 60.0f);
        }
        KSDrainReleaseList();
    }
}

KSPoint BoardTest::cellPoint(int x, int y) const {
    // Gives the middle of the cell: with the board at x = 20, column 3 gives 20 + 3.5 * CELL_W.
    const KSPoint origin = board->position();
    return KSMakePoint(origin.x + (static_cast<float>(x) + 0.5f) * CELL_W,
                       origin.y + (static_cast<float>(y) + 0.5f) * CELL_H);
}

void BoardTest::click(int x, int y) {
    const KSPoint p = cellPoint(x, y);
    scene->mouseMove(p);
    scene->buttonDown(msLeft, p);
    scene->buttonUp(msLeft, p);
}

bool BoardTest::move(int x1, int y1, int x2, int y2) {
    click(x1, y1);
    click(x2, y2);
    // Read before settle(), which lets the ball land and so would clear the answer.
    const bool set_off = board->ballInFlight();
    settle();
    return set_off;
}

std::vector<std::string> BoardTest::takeEffects() {
    std::vector<std::string> names;
    // Effects on the scene are listed before those on the board, each group in child order.
    for (DisplayObject* holder :
         {static_cast<DisplayObject*>(scene.get()), static_cast<DisplayObject*>(board.get())}) {
        if (holder == nullptr) {
            continue;
        }
        // Collected first and removed afterwards, because removing a child during the loop would
        // change the list being walked.
        std::vector<DisplayObject*> effects;
        for (const auto& child : holder->children()) {
            if (child->name().rfind("fx:", 0) == 0) {
                effects.push_back(child.get());
            }
        }
        for (DisplayObject* effect : effects) {
            names.push_back(effect->name().substr(3));
            holder->removeChild(effect);
        }
    }
    return names;
}

char BoardTest::ballAt(int x, int y) const {
    const Cell* cell = board->cellAtX(x, y);
    // '0' stands both for an empty cell and for a position without a cell, so rows from ballRows()
    // do not tell the two apart.
    return cell != nullptr && cell->ball() != nullptr ? static_cast<char>(cell->ball()->type()) : '0';
}

char BoardTest::nextAt(int x, int y) const {
    const Cell* cell = board->cellAtX(x, y);
    return cell != nullptr && cell->nextBall() != nullptr ? static_cast<char>(cell->nextBall()->type()) : '0';
}

std::vector<std::string> BoardTest::ballRows() const {
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < SIZE_X; ++x) {
            row += ballAt(static_cast<int>(x), static_cast<int>(y));
        }
        rows.push_back(row);
    }
    return rows;
}

// Returns null for a type that makes no ball. Otherwise the ball enters as the cell's new ball,
// grow() starts its growth, and the two state calls finish it without running a frame.
Ball* BoardTest::putBall(char type, int x, int y) {
    Ref<Ball> ball = Board::createBallWithType(static_cast<char16_t>(type));
    if (!ball) {
        return nullptr;
    }
    board->placeBall(ball, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    board->cellAtX(x, y)->grow();
    ball->beforeStateSwitchToDefault(); // grown at once
    ball->setState("default");
    return ball.get();
}
