/*
 * Gives a test a fresh director and a temporary game root, then drives the editor through the same
 * scene and mouse calls the running game uses. Settings, screen files and backgrounds come from
 * the source tree, while levels are written to and read from the temporary folder. `open` puts a
 * scene on screen and keeps a plain pointer to it in `editor`. The click helpers and `text` ask
 * the director for the current scene, so they follow a change of scene; `cell` goes through
 * `editor` and needs `open` first.
 */
#include "EditorFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BaseScene.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSRandom.h"
#include "editor/EditorBoard.h"
#include "editor/EditorCell.h"

// The two SDL variables must be set before the loop starts, since SDL reads them when it
// initialises video and sound; with the dummy drivers no display or sound device is needed. The
// board of 17 × 9 cells of 56 is 952 × 504, which fits the 1024 × 768 screen.
void EditorTest::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Director::shutdown();
    Director::setBaseDataPath(std::string(QM_SOURCE_ROOT) + "/");
    baseLevelsPath = root.path() + "/";
    SIZE_X = 17;
    SIZE_Y = 9;
    CELL_W = CELL_H = 56.0f;
    Director::setSize(KSMakeSize(1024.0f, 768.0f));
    Director::setFixedFrameTime(1.0f / 60.0f);
    Director::startLoop();
    KSResetRand();
    UserManager::unload();
    UserManager::addUser("pat");
    BotRunner::setProgram(QM_SIM_PROGRAM);
}

void EditorTest::TearDown() {
    // `editor` owns nothing, so it is cleared before the scenes it may point into are released.
    editor = nullptr;
    BaseScene::releaseScenes();
    Director::setScene(nullptr);
    KSDrainReleaseList();
    UserManager::unload();
    baseLevelsPath.clear();
    Director::setDevMode(false);
    Director::shutdown();
    KSDrainReleaseList();
}

std::string EditorTest::grid(std::initializer_list<std::pair<std::pair<int, int>, char>> at) {
    // Cells run row by row, so (x, y) is at y * SIZE_X + x: (1, 1) is character 18 of 153.
    // Positions must lie inside the board, and the last of two equal positions wins.
    std::string g(static_cast<std::size_t>(SIZE_X) * SIZE_Y, '0');
    for (const auto& [position, c] : at) {
        g[static_cast<std::size_t>(position.second) * SIZE_X + static_cast<std::size_t>(position.first)] = c;
    }
    return g;
}

std::string EditorTest::levelText(const std::string& map, const std::string& balls, const std::string& locks,
                                  const std::string& more) {
    // The strings go in unescaped, so they must be valid XML text. `initial_balls` is a number and
    // `balls` a string on purpose of use: tests check that both are shown and saved as text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>options</key><dict>"
           "<key>map</key><string>" +
           map + "</string><key>preplaced_balls</key><string>" + balls + "</string><key>locks</key><string>" +
           locks +
           "</string><key>initial_balls</key><integer>4</integer><key>balls</key><string>3</string>"
           "<key>background</key><string>moor_lake.xml</string></dict>" +
           more + "</dict></plist>\n";
}

void EditorTest::write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(root.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed before the next statement can
    // read it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string EditorTest::read(const std::string& relative) const {
    return KSReadFile(root.file(relative)).value_or("(missing)");
}

void EditorTest::writeList(const std::vector<std::string>& names) {
    std::string text = "<plist version=\"1.0\"><array>";
    for (const std::string& name : names) {
        text += "<string>" + name + "</string>";
    }
    write("data/levelset.xml", text + "</array></plist>");
}

EditorScene& EditorTest::open(const std::string& name) {
    auto scene = KSMake<EditorScene>();
    scene->initWithLevel(name);
    Director::setScene(scene);
    editor = scene.get();
    frames(1);
    return *editor;
}

void EditorTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::runIteration();
    }
}

void EditorTest::clickCell(int x, int y, int button) {
    Scene* scene = Director::currentScene();
    EditorScene* shown = dynamic_cast<EditorScene*>(scene);
    ASSERT_NE(shown, nullptr) << "the editor is not on screen";
    const KSPoint origin = shown->board()->absolutePosition();
    // Half a cell is added to hit the centre: cell (2, 3) is clicked 140 right of and 196 below
    // the board's origin.
    const KSPoint p = KSMakePoint(origin.x + (static_cast<float>(x) + 0.5f) * CELL_W,
                                  origin.y + (static_cast<float>(y) + 0.5f) * CELL_H);
    scene->mouseMove(p);
    scene->buttonDown(button, p);
    scene->buttonUp(button, p);
}

void EditorTest::clickOn(const std::string& name) {
    Scene* scene = Director::currentScene();
    DisplayObject* object = scene ? scene->getChildByName(name) : nullptr;
    ASSERT_NE(object, nullptr) << "no object named " << name;
    const KSPoint at = object->absolutePosition();
    const KSPoint p =
        KSMakePoint(at.x + object->rect().size.width * 0.5f, at.y + object->rect().size.height * 0.5f);
    scene->mouseMove(p);
    scene->buttonDown(msLeft, p);
    scene->buttonUp(msLeft, p);
}

std::string EditorTest::text(const std::string& name) {
    Scene* scene = Director::currentScene();
    DisplayObject* object = scene ? scene->getChildByName(name) : nullptr;
    const std::string* t = object ? object->text() : nullptr;
    return t ? *t : "(none)";
}

EditorCell& EditorTest::cell(int x, int y) {
    EditorCell* c = editor->board()->cellAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    EXPECT_NE(c, nullptr);
    return *c;
}
