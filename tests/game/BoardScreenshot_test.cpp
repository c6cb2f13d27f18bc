// A picture of the board with the staged art on the software device: every ball type, plates, locks,
// holes in the map, a selected ball with the path to the hovered cell, and a hint. Saved for the
// game-screen work as screenshots/board.png in the build folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSPNG.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/Turn.h"
#include "render/GraphicsDevice.h"
#include "scene/Image.h"
#include "scene/Scene.h"
#include "support/TestSupport.h"

namespace {

// Each row is a full 17 characters in all three layers. Rows 0 and 1 of the balls hold '1' to '9'
// and 'a' to 'k'. The locks lie on two balls, at (4,0) and (2,3), and on the empty cell (11,2).
const char* const kRows[9][3] = {
    // map, balls, locks
    {"11111111111111111", "123456789abcdefgh", "00001000000000000"},
    {"11111111111111111", "ijk00000000000000", "00000000000000000"},
    {"11223311111111111", "00000000000000000", "00000000000100000"},
    {"11223311111111111", "00100000000000000", "00100000000000000"},
    {"11110001111111111", "00000000000000000", "00000000000000000"},
    {"11110001111111111", "00000000000000000", "00000000000000000"},
    {"11111111111111111", "00400000000000000", "00000000000000000"},
    {"11111111111001111", "00000000000000000", "00000000000000000"},
    {"11111111111100111", "00000600000000066", "00000000000000000"},
};

// Joins one layer of the nine rows into the single 153-character string a level stores. `which` is
// 0 for the map, 1 for the balls and 2 for the locks, and is not range-checked.
std::string column(int which) {
    std::string grid;
    for (const auto& row : kRows) {
        grid += row[which];
    }
    return grid;
}

} // namespace

TEST(BoardScreenshot, EveryBallTypePlatesLocksASelectedPathAndAHint) {
    const std::string root = QM_STAGE_DIR;
    // These files stand for the whole set of art. Without them the picture would prove nothing, so
    // the test is skipped instead of failing.
    for (const char* file :
         {"/data/gfx/balls/1.sprite.xml", "/data/gfx/balls/k.sprite.xml", "/data/gfx/board/grid.sprite.xml",
          "/data/gfx/board/frame/top.png", "/data/gfx/board/lock.png"}) {
        if (!KSFileExists(root + file)) {
            GTEST_SKIP() << "the board's art is not staged in this build (" << file << ")";
        }
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    UserFolderScope users;
    TempDir dir;
    Director::setBaseDataPath(root + "/");
    Director::setSize(KSMakeSize(1024.0f, 768.0f));
    Director::openOffscreenWindow(KSMakeSize(1024.0f, 768.0f), true);
    Director::setFixedFrameTime(1.0f / 60.0f);
    // Stops here when there is no renderer, since the frame could not be read back later.
    ASSERT_NE(Director::render(), nullptr);

    auto scene = KSMake<Scene>();
    scene->init();
    auto background = KSMake<Image>();
    // A flat opaque colour fills the window, so that a pixel differing from it shows something was
    // drawn there.
    background->initWithRect(KSMakeRect(0, 0, 1024, 768), KSMakeColor(0xFF2B3A4Au));
    scene->addChild(background);
    auto board = DisplayObject::make<Board>();
    // The lambdas point and cellRect repeat this origin and must change with it. With cells of 56
    // the board measures 952 by 504, which centres it: (1024 - 952) / 2 = 36 and (768 - 504) / 2 =
    // 132.
    board->moveTo(KSMakePoint(36.0f, 132.0f));
    scene->addChild(board);
    Director::setScene(scene);

    const std::string level = dir.file("picture.plist.xml");
    std::ofstream(level)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>options</key><dict>"
        << "<key>map</key><string>" << column(0) << "</string>"
        << "<key>preplaced_balls</key><string>" << column(1) << "</string>"
        << "<key>locks</key><string>" << column(2) << "</string>"
        << "</dict></dict></plist>";
    board->setFilename(level);
    board->reset();
    // At most two seconds of game time. The director runs the frames here, because the picture
    // needs its whole loop and not just the board's own step.
    for (int i = 0; i < 120 && !board->idle(); ++i) {
        Director::runIteration();
    }
    ASSERT_TRUE(board->idle());

    auto point = [&](int x, int y) {
        return KSMakePoint(36.0f + (static_cast<float>(x) + 0.5f) * CELL_W,
                           132.0f + (static_cast<float>(y) + 0.5f) * CELL_H);
    };
    // Select the '4' at (2,6) and point at (9,7): the path shows.
    scene->mouseMove(point(2, 6));
    scene->buttonDown(msLeft, point(2, 6));
    scene->buttonUp(msLeft, point(2, 6));
    ASSERT_EQ(board->selected(), board->cellAtX(2, 6)->ball());
    // Only hovering: pressing the button here would send the ball and take the path out of the
    // picture.
    scene->mouseMove(point(9, 7));
    // The hint: a '6' completes the pair at (15,8) and (16,8).
    Ref<Turn> hint = board->findBestTurn();
    // The map has no cells at (12,8) and (13,8), so (14,8) is the only place beside the pair in
    // that row, and it can be reached only from above.
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->fromCell()->ball()->type(), u'6');
    EXPECT_EQ(hint->toCell(), board->cellAtX(14, 8));
    board->highlightTurn(*hint); // shown next to the selected ball's path, for the picture
    // Further frames draw the selection, the path and the hint before the picture is read.
    for (int i = 0; i < 12; ++i) {
        Director::runIteration();
    }

    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(Director::device()->readFrame(pixels, width, height));
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    const std::string shots = QM_SCREENSHOT_DIR;
    ASSERT_TRUE(KSCreateDirectories(shots));
    // The function returns an error text, which is empty on success.
    EXPECT_EQ(KSSavePNG(shots + "/board.png", width, height, pixels.data(), width), "");
    std::printf("board picture: %s/board.png (hint %u,%u -> %u,%u)\n", shots.c_str(), hint->fromCell()->x(),
                hint->fromCell()->y(), hint->toCell()->x(), hint->toCell()->y());

    auto pixel = [&](KSPoint p) {
        // Pixels are stored row by row from the top, and fractions are cut off: (5,5) is index 5 *
        // 1024 + 5 = 5125. The point must lie inside the picture, as nothing checks it.
        return pixels[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(p.x)];
    };
    const std::uint32_t backdrop = 0xFF2B3A4Au;
    // Whether anything but the backdrop shows in a rectangle of the scene.
    auto drawnIn = [&](KSRect r) {
        // The right and bottom edges are excluded, so neighbouring cells share no pixels.
        for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(KSMaxY(r)); ++y) {
            for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(KSMaxX(r)); ++x) {
                if (pixel(KSMakePoint(static_cast<float>(x), static_cast<float>(y))) != backdrop) {
                    return true;
                }
            }
        }
        return false;
    };
    // Coordinates outside the grid are allowed: row -1 is the strip directly above the board,
    // where the frame is drawn.
    auto cellRect = [&](int x, int y) {
        return KSMakeRect(36.0f + static_cast<float>(x) * CELL_W, 132.0f + static_cast<float>(y) * CELL_H,
                          CELL_W, CELL_H);
    };
    EXPECT_EQ(pixel(KSMakePoint(5, 5)), backdrop) << "outside the board";
    EXPECT_NE(pixel(point(0, 0)), backdrop) << "a ball";
    EXPECT_NE(pixel(point(2, 2)), backdrop) << "a plate";
    // The map has '2' at (2,2) and '3' at (4,2), which make one plate and two, and neither cell
    // holds a ball that would cover them.
    EXPECT_NE(pixel(point(2, 2)), pixel(point(4, 2))) << "one plate and two plates look different";
    EXPECT_TRUE(drawnIn(cellRect(8, -1))) << "the frame above the board";
    // (5,4) is the middle of a hole three cells wide with a cell directly above it, so it gets an
    // edge tile.
    EXPECT_TRUE(drawnIn(cellRect(5, 4))) << "the frame inside a hole of the map";
    // The frame reaches one cell beyond the map. With cells of 56 this strip starts at y = 132 -
    // 112 = 20, still inside the picture.
    EXPECT_FALSE(drawnIn(cellRect(8, -2))) << "nothing two rows above the board";
    // The director lets go of the scene before it shuts down.
    Director::setScene(nullptr);
    Director::shutdown();
}
