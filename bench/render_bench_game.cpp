// The game screen's frame for the render benchmark: the real game screen on the software device, off
// screen, with a full board (151 grown balls on 153 cells, no line among them, plates under a row),
// the puzzle's heads-up display with its clock and gold-time bar running, and the big removal effect
// started again each time it has played out. Every frame is advanced and drawn as the main loop does.

#include "render_bench_game.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <unistd.h>

#include "BaseScene.h"
#include "GameScene.h"
#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSFile.h"
#include "game/Board.h"
#include "game/Cell.h"
#include "render/Render.h"

namespace {

// A level whose preplaced balls fill all but two cells; neighbours never share a colour, so nothing is
// removed and the board stays full. The bottom row has plates, so the level is a puzzle.
std::string fullBoardLevel() {
    std::string map, balls;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            map += y == 8 ? '2' : '1';
            const bool free = y == 4 && (x == 7 || x == 9);
            balls += free ? '0' : static_cast<char>('1' + (x + 3 * y) % 7);
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\">\n<dict>\n<key>options</key>\n<dict>\n"
           "<key>map</key><string>" +
           map + "</string>\n<key>preplaced_balls</key><string>" + balls +
           "</string>\n<key>balls</key><integer>0</integer>\n<key>colors</key><integer>7</integer>\n"
           "<key>gold_time</key><integer>600</integer>\n<key>background</key><string>moor_lake.xml</string>\n"
           "</dict>\n</dict>\n</plist>\n";
}

} // namespace

double runGameScreenFrame(const std::string& game_root, double seconds) {
    char folder[] = "/tmp/qm-render-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr || ::chdir(game_root.c_str()) != 0) {
        std::printf("game  (cannot use %s)\n", game_root.c_str());
        return 0.0;
    }
    const std::string temp = folder;
    ::setenv("XDG_DATA_HOME", temp.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    KSCreateDirectories(temp + "/data/levels");
    KSWriteFileAtomically(temp + "/data/levels/full.plist.xml", fullBoardLevel());
    baseLevelsPath = temp + "/";

    Director::setSize(KSMakeSize(1024, 768));
    Director::openOffscreenWindow(KSMakeSize(1024, 768));
    Director::render()->setMaxTextureSize(512);
    Director::setFixedFrameTime(1.0f / 60.0f);
    Director::startLoop();
    UserManager::loadUsers();
    UserManager::addUser("bench");
    for (const char* tutorial : {"basics", "plates"}) {
        PlayerProgress::markTutorialSeen(tutorial);
    }
    BaseScene::loadGameWithLevel("full");
    GameScene& game = *BaseScene::gameScene();
    Board& board = *game.board();
    const KSPoint centre =
        KSMakePoint(board.absolutePosition().x + 476.0f, board.absolutePosition().y + 252.0f);

    std::weak_ptr<KSObject> effect;
    auto frame = [&] {
        if (!effect.lock()) {
            if (DisplayObject* started = game.startEffect("data/effects/remove_big.xml", centre)) {
                effect = started->weak_from_this();
            }
        }
        Director::runIteration();
    };
    for (int i = 0; i < 120; ++i) { // the balls grow in and the display slides into place
        frame();
    }
    // Wall-clock frames per second, and frames per second of this thread's processor time: on a shared
    // machine the second is what one core of its own would give.
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu();
    double elapsed = 0.0;
    while (elapsed < seconds) {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double fps = frames / elapsed;
    const double cpu_fps = frames / (cpu() - cpu_start);
    int balls = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 17; ++x) {
            balls += board.cellAtX(x, y) != nullptr && board.cellAtX(x, y)->ball() != nullptr ? 1 : 0;
        }
    }
    std::printf("soft  %-28s %8.1f frames/s  (%.1f per processor second; %d frames, %u quads, %d balls, "
                "board %s)\n",
                "game screen:", fps, cpu_fps, frames, Director::render()->lastFrameRects(), balls,
                board.levelEnd() == Board::LevelEnd::None ? "in play" : "ended");
    BaseScene::releaseScenes();
    Director::setScene(nullptr);
    Director::shutdown();
    std::filesystem::remove_all(temp);
    return fps;
}
