/*
 * Runs the real game loop for the screen tests, without a display, and drives it the way a player
 * would. SetUp starts the Director with a player, start() loads a level and keeps pointers to its
 * scene and board, and the other helpers send pointer, key or focus events and advance frames.
 * Time passes only through frames(), at 1/60 s each, so start() has to come before settle(),
 * move() or anyMove(), which use the board.
 */
#include "GameSceneFixture.h"

#include <SDL.h>
#include <cstdlib>

#include "BaseScene.h"
#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSRandom.h"
#include "game/Cell.h"

void GameSceneTest::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Ends whatever an earlier test left running, so that the paths, size and frame time below
    // apply to a fresh start of the loop.
    Director::shutdown();
    Director::setBaseDataPath(root() + "/");
    baseLevelsPath = root() + "/";
    Director::setSize(KSMakeSize(1024.0f, 768.0f));
    Director::setFixedFrameTime(1.0f / 60.0f);
    Director::startLoop();
    KSResetRand();
    UserManager::addUser("pat");
    // Otherwise the first level would open with the tutorial popup, which pauses the board.
    PlayerProgress::markTutorialSeen("basics");
}

void GameSceneTest::TearDown() {
    // Both are plain pointers into the scene, so they are dropped before the shutdown.
    game = nullptr;
    board = nullptr;
    baseLevelsPath.clear();
    SEND_PLAYING_STAT = false;
    Director::shutdown();
}

std::string GameSceneTest::root() {
    return QM_SCREENS_ROOT;
}

GameScene& GameSceneTest::start(const std::string& name) {
    BaseScene::loadGameWithLevel(name);
    game = BaseScene::gameScene().get();
    board = game->board();
    // The first frame is run here because some things, such as the first tutorial, appear only
    // then.
    frames(1);
    return *game;
}

void GameSceneTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::runIteration();
    }
}

void GameSceneTest::settle() {
    // At most 3600 frames, a minute of game time, so a board that never comes to rest cannot hang
    // the test. Reaching the limit is not reported.
    for (int i = 0; i < 3600 && !board->idle(); ++i) {
        frames(1);
    }
}

bool GameSceneTest::move(int x1, int y1, int x2, int y2) {
    Scene* scene = Director::currentScene();
    const KSPoint origin = board->absolutePosition();
    // The centre of a cell in scene points: column 2 lies 2.5 cell widths right of the board's
    // origin.
    auto at = [&](int x, int y) {
        return KSMakePoint(origin.x + (static_cast<float>(x) + 0.5f) * CELL_W,
                           origin.y + (static_cast<float>(y) + 0.5f) * CELL_H);
    };
    for (KSPoint p : {at(x1, y1), at(x2, y2)}) {
        scene->mouseMove(p);
        scene->buttonDown(msLeft, p);
        scene->buttonUp(msLeft, p);
    }
    // Read before settle(), because once the board is idle the ball has landed.
    const bool sent = board->ballInFlight();
    settle();
    return sent;
}

bool GameSceneTest::anyMove() {
    // Cells are tried row by row, from the top left, and the first ball with a path to a usable
    // cell is moved. False means that no such pair exists or that the move found did not start a
    // ball.
    for (std::uint32_t i = 0; i < SIZE_X * SIZE_Y; ++i) {
        const auto x1 = static_cast<std::int32_t>(i % SIZE_X), y1 = static_cast<std::int32_t>(i / SIZE_X);
        Cell* from = board->cellAtX(x1, y1);
        if (from == nullptr || from->ball() == nullptr) {
            continue;
        }
        for (std::uint32_t j = 0; j < SIZE_X * SIZE_Y; ++j) {
            const auto x2 = static_cast<std::int32_t>(j % SIZE_X), y2 = static_cast<std::int32_t>(j / SIZE_X);
            Cell* to = board->cellAtX(x2, y2);
            // A new ball that is still small may be covered; one that is growing may not.
            const bool growing =
                to != nullptr && to->nextBall() != nullptr && to->nextBall()->stateName() == "grow";
            if (to != nullptr && to->ball() == nullptr && !growing && board->findPath(from, to)) {
                return move(x1, y1, x2, y2);
            }
        }
    }
    return false;
}

void GameSceneTest::clickOn(const std::string& name) {
    Scene* scene = Director::currentScene();
    DisplayObject* object = scene ? scene->getChildByName(name) : nullptr;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(object, nullptr) << "no object named " << name;
    const KSPoint at = object->absolutePosition();
    const KSPoint p =
        KSMakePoint(at.x + object->rect().size.width * 0.5f, at.y + object->rect().size.height * 0.5f);
    scene->mouseMove(p);
    scene->buttonDown(msLeft, p);
    scene->buttonUp(msLeft, p);
}

void GameSceneTest::key(SDLKey sym) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = sym;
    Director::handleEvent(down);
    // The copy keeps the key symbol, so press and release name the same key.
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    Director::handleEvent(up);
}

void GameSceneTest::focus(bool gained) {
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = gained ? 1 : 0;
    event.active.state = SDL_APPINPUTFOCUS;
    Director::handleEvent(event);
}

std::string GameSceneTest::text(const std::string& name) {
    Scene* scene = Director::currentScene();
    DisplayObject* object = scene ? scene->getChildByName(name) : nullptr;
    const std::string* t = object ? object->text() : nullptr;
    // No scene, no such object and no text all give "(none)", so a comparison fails with a
    // readable value instead of a crash.
    return t ? *t : "(none)";
}

PlistDictionaryRef GameSceneTest::savedUser() {
    // The file is read again on each call and the entry is matched by the selected player's name,
    // so the result is what was saved, not what is in memory. It is null without a file, a list, a
    // selected player or a matching entry.
    PlistDictionaryRef file = PropertyList::readDictionary(Director::getUserPath("users.xml"));
    PlistDictionaryRef selected = UserManager::selectedUser();
    const PlistArrayRef& list = file ? file->get("users").asArray() : PlistArrayRef();
    if (!list || !selected) {
        return nullptr;
    }
    for (const PlistValue& entry : *list) {
        if (entry.asDictionary() && entry.asDictionary()->get("name") == selected->get("name")) {
            return entry.asDictionary();
        }
    }
    return nullptr;
}
