/*
 * Runs the real main menu with dummy video and sound drivers and gives tests the means to open it,
 * step it and read or fill its texts. `SetUp()` starts a fresh director and drops any loaded
 * users; `open()` then shows the menu and runs one frame. The other helpers work on the director's
 * current scene, so they need `open()` first: without it `text()` gives "(none)" and `typeInto()`
 * fails.
 */
#include "MainMenuFixture.h"

#include <cstdlib>

#include "BaseScene.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "scene/AffineAnimation.h"

void MainMenuTest::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Clears away whatever an earlier test left running before the paths and the window are set.
    Director::shutdown();
    AffineAnimation::clearCache();
    Director::setBaseDataPath(root() + "/");
    baseLevelsPath = root() + "/";
    windowSize = KSMakeSize(1024.0f, 768.0f);
    Director::setSize(windowSize);
    Director::openOffscreenWindow(windowSize, false);
    Director::setFixedFrameTime(1.0f / 60.0f);
    Director::startLoop();
    UserManager::unload();
}

void MainMenuTest::TearDown() {
    // The scenes are let go and drained while the director still exists; the last drain takes what
    // its shutdown releases.
    BaseScene::releaseScenes();
    Director::setScene(nullptr);
    KSDrainReleaseList();
    UserManager::unload();
    baseLevelsPath.clear();
    Director::setDevMode(false);
    Director::shutdown();
    AffineAnimation::clearCache();
    KSDrainReleaseList();
}

std::string MainMenuTest::root() {
    return QM_SOURCE_ROOT;
}

MainMenuScene& MainMenuTest::open() {
    BaseScene::loadMainMenu();
    frames(1);
    return *BaseScene::mainScene();
}

void MainMenuTest::frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::runIteration();
    }
}

std::string MainMenuTest::text(const std::string& name) {
    Scene* scene = Director::currentScene();
    DisplayObject* object = scene ? scene->getChildByName(name) : nullptr;
    const std::string* t = object ? object->text() : nullptr;
    return t ? *t : "(none)";
}

void MainMenuTest::typeInto(const std::string& name, const std::string& text) {
    Scene* scene = Director::currentScene();
    DisplayObject* input = scene ? scene->getChildByName(name) : nullptr;
    ASSERT_NE(input, nullptr) << name;
    input->setText(text);
}
