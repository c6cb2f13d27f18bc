/*
 * Checks where the user folder is made, how scene sizes are saved and reloaded, and what the
 * director falls back to after a shutdown. The first test uses a resources object of its own,
 * while the others go through Director's static calls. That state outlives a single test, so those
 * two begin with a shutdown and only then set the base data path.
 */
#include "app/DirectorResources.h"

#include <gtest/gtest.h>

#include "app/Director.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
// The path needs a slash, as the part before the last one is the folder to create. A failed ASSERT
// leaves only this helper, and the calling test runs on.
void writeText(const std::string& path, const std::string& text) {
    std::size_t slash = path.rfind('/');
    KSCreateDirectories(path.substr(0, slash));
    ASSERT_EQ(KSWriteFileAtomically(path, text), "");
}

std::string table(const std::string& entries) {
    return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}
} // namespace

TEST(DirectorResources, UserFolderIsCreatedUnderTheDataHome) {
    // The data home is set two levels below the scope's folder, so getUserPath has to create the
    // parents as well as the app's own folder.
    UserFolderScope scope;
    ::setenv("XDG_DATA_HOME", (scope.folder().path() + "/nested/share").c_str(), 1);
    DirectorResources resources;
    resources.setAppName("Quillmoor Game", "Quillmoor");
    EXPECT_EQ(resources.appName(), "Quillmoor Game");
    EXPECT_EQ(resources.appDirName(), "Quillmoor");
    LogCapture log;
    std::string path = resources.getUserPath("users.xml");
    std::string folder = scope.folder().path() + "/nested/share/Quillmoor";
    EXPECT_EQ(path, folder + "/users.xml");
    EXPECT_TRUE(KSIsDirectory(folder));
    EXPECT_TRUE(log.contains("USER DIR IS: " + scope.folder().path() + "/nested/share"));
    EXPECT_TRUE(log.contains("USER DIR WITH APPNAME IS: " + folder));
    EXPECT_TRUE(log.contains("getUserPath returns " + path));

    // With a single argument the name serves for the folder too, replacing the "Quillmoor" set
    // before.
    resources.setAppName("Solo");
    EXPECT_EQ(resources.appName(), "Solo");
    EXPECT_EQ(resources.appDirName(), "Solo");
}

TEST(Director, SceneSizesAreReadAndOnlyAnExistingFileIsRewritten) {
    TempDir dir;
    Director::shutdown();
    Director::setBaseDataPath(dir.path() + "/");
    LoadingProgress& progress = Director::progress();
    EXPECT_TRUE(progress.sceneSizes().empty());
    progress.sceneSizes().set("data/scenes/menu.sg.xml", 51);
    progress.saveSceneSizes();
    EXPECT_FALSE(KSFileExists(dir.file("data/scene_sizes.xml"))); // a missing file is not created

    writeText(dir.file("data/scene_sizes.xml"),
              table("<key>data/scenes/game.sg.xml</key><integer>120</integer>"));
    Director::setBaseDataPath(dir.path() + "/"); // reloads the sizes
    EXPECT_EQ(progress.sceneSizes().get("data/scenes/game.sg.xml").intValue(), 120);
    // Set after the reload, so the saved file must hold both the 120 that came from disk and the
    // 51 added here.
    progress.sceneSizes().set("data/scenes/menu.sg.xml", 51);
    LogCapture log;
    progress.saveSceneSizes();
    EXPECT_TRUE(log.contains("writing scene_sizes.xml"));
    auto saved = PropertyList::readDictionary(dir.file("data/scene_sizes.xml"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get("data/scenes/menu.sg.xml").intValue(), 51);
    EXPECT_EQ(saved->get("data/scenes/game.sg.xml").intValue(), 120);
    Director::shutdown();
}

TEST(Director, ForwardsToItsResourcesAndStartsAfreshAfterShutdown) {
    TempDir dir;
    Director::shutdown();
    Director::setBaseDataPath(dir.path() + "/");
    Director::setSize(KSMakeSize(1024, 768));
    Director::setDevMode(true);
    EXPECT_EQ(Director::baseDataPath(), dir.path() + "/");
    EXPECT_EQ(Director::size(), KSMakeSize(1024, 768));
    EXPECT_TRUE(Director::devMode());
    Director::shutdown();
    // The values set above differ from the defaults, 1024 by 768 against 800 by 600, so a setting
    // that outlived the shutdown would show.
    EXPECT_EQ(Director::baseDataPath(), "");
    EXPECT_EQ(Director::size(), KSMakeSize(800, 600));
    EXPECT_FALSE(Director::devMode());
    EXPECT_EQ(Director::appName(), "app");
    EXPECT_FALSE(Director::currentLocaleName());
}
