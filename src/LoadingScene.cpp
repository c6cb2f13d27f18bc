/*
 * Sets up the base scene, then fills it from the screen file.
 */
#include "LoadingScene.h"

#include "core/KSLog.h"

void LoadingScene::init() {
    BaseScene::init();
    KSLog("LoadingScene init");
    loadFromFile(SCREEN_FILE);
    KSLog("LoadingScene init done");
}
