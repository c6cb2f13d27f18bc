/*
 * Checks the resource object behind the Director: language-dependent paths, string tables, the
 * per-user folder and the stored scene sizes. Most tests use a DirectorResources of their own, so
 * their state ends with them, and read or write real files in temporary folders. The last test
 * goes through the static Director functions instead, whose state is shared by the whole process
 * and therefore has to be shut down before and after use.
 */
#include "core/DirectorResources.h"

#include <gtest/gtest.h>

#include "core/Director.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
// Makes the folder part of the path and then writes the file. The path needs a slash to split at,
// which the temporary folder's paths supply. The assertion inside returns from this helper only,
// not from the test that called it.
void writeText(const std::string& path, const std::string& text) {
    std::size_t slash = path.rfind('/');
    KSCreateDirectories(path.substr(0, slash));
    ASSERT_EQ(KSWriteFileAtomically(path, text), "");
}

// Gives the entries a dictionary as their root; it serves both for string tables and for the scene
// size file.
std::string table(const std::string& entries) {
    return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}
} // namespace

// One object is taken through no language, German and French in turn. Each call must look at the
// language selected at that moment, since a path remembered from the German step would give the
// wrong answer for French.
TEST(DirectorResources, GetPathPrefersTheLanguageFolder) {
    TempDir dir;
    DirectorResources resources;
    resources.setBaseDataPath(dir.path() + "/");
    writeText(dir.file("data/gfx/logo.png"), "plain");
    writeText(dir.file("de/data/gfx/logo.png"), "german");

    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("data/gfx/logo.png")); // no language yet
    resources.setLocale("de");
    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("de/data/gfx/logo.png"));
    EXPECT_EQ(resources.getPath("data/gfx/other.png"), dir.file("data/gfx/other.png"));
    resources.setLocale("fr");
    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("data/gfx/logo.png"));
}

// Covers plain lookups, the cases that fall back to the key, and replacement of the %@ marker. The
// marker is also filled when the key itself serves as the format, so an untranslated text still
// shows its argument.
TEST(DirectorResources, TranslateString) {
    TempDir dir;
    writeText(dir.file("de.plist.xml"), table("<key>Play</key><string>Spielen</string>"
                                              "<key>Empty</key><string></string>"
                                              "<key>Welcome</key><string>Willkommen, %@!</string>"
                                              "<key>Count</key><integer>3</integer>"));
    // No language is selected yet, so the first lookup has to return the key.
    DirectorResources resources;
    EXPECT_EQ(resources.translateString("Play"), "Play"); // no table selected
    resources.loadLocale("de", dir.file("de.plist.xml"));
    resources.setLocale("de");
    EXPECT_EQ(resources.currentLocaleName(), "de");
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {resources.translateString("Play"), "Spielen"},
        {resources.translateString("Empty"), "Empty"},     // an empty entry gives the key
        {resources.translateString("Unknown"), "Unknown"}, // no entry gives the key
        {resources.translateString("Count"), "3"},
        {resources.translateString("Welcome", "Ann"), "Willkommen, Ann!"},
        {resources.translateString("Hello, %@", "Zoë"), "Hello, Zoë"}, // untranslated key as format
        {resources.translateString("Score %@", 120), "Score 120"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

// The xx file lacks its closing plist tag, the array file parses but has the wrong root, and the
// last file does not exist. None of them may leave a table behind, and lookups under their codes
// return the key.
TEST(DirectorResources, UnreadableTableIsNotStoredAndLeavesTextsUntranslated) {
    TempDir dir;
    writeText(dir.file("en.plist.xml"), table("<key>Play</key><string>Play!</string>"));
    writeText(dir.file("xx.plist.xml"), "<plist><dict><key>Play</key></dict>");
    writeText(dir.file("arr.plist.xml"), "<plist><array/></plist>");
    DirectorResources resources;
    resources.loadLocale("en", dir.file("en.plist.xml"));
    resources.loadLocale("xx", dir.file("xx.plist.xml"));
    resources.loadLocale("ar", dir.file("arr.plist.xml"));
    resources.loadLocale("zz", dir.file("missing.plist.xml"));
    for (const char* code : {"xx", "ar", "zz"}) {
        resources.setLocale(code);
        EXPECT_EQ(resources.currentLocaleName(), code);
        EXPECT_EQ(resources.translateString("Play"), "Play") << code; // English is no fallback
    }
    // Going back to English shows that its table survived the three failed loads.
    resources.setLocale("en");
    EXPECT_EQ(resources.translateString("Play"), "Play!");
}

// The two files differ only in the text for k, so the result tells which load is in effect.
TEST(DirectorResources, LoadingATableAgainReplacesIt) {
    TempDir dir;
    writeText(dir.file("a.plist.xml"), table("<key>k</key><string>one</string>"));
    writeText(dir.file("b.plist.xml"), table("<key>k</key><string>two</string>"));
    DirectorResources resources;
    resources.loadLocale("en", dir.file("a.plist.xml"));
    resources.loadLocale("en", dir.file("b.plist.xml"));
    resources.setLocale("en");
    EXPECT_EQ(resources.translateString("k"), "two");
}

// On Linux the user's data folder is taken from XDG_DATA_HOME, so the variable must be set before
// the first path is asked for. Asking for a file path is enough to make the folder exist. The
// folder is named after the second argument of setAppName, not the display name.
TEST(DirectorResources, UserFolderIsCreatedUnderTheDataHome) {
    UserFolderScope scope;
    ::setenv("XDG_DATA_HOME", (scope.folder().path() + "/nested/share").c_str(), 1);
    DirectorResources resources;
    resources.setAppName("Quillmoor Game", "Quillmoor");
    EXPECT_EQ(resources.appName(), "Quillmoor Game");
    EXPECT_EQ(resources.appDirName(), "Quillmoor");
    // The capture has to start before getUserPath, because the lines checked below are written
    // during that call.
    LogCapture log;
    std::string path = resources.getUserPath("users.xml");
    std::string folder = scope.folder().path() + "/nested/share/Quillmoor";
    EXPECT_EQ(path, folder + "/users.xml");
    EXPECT_TRUE(KSIsDirectory(folder));
    EXPECT_TRUE(log.contains("USER DIR IS: " + scope.folder().path() + "/nested/share"));
    EXPECT_TRUE(log.contains("USER DIR WITH APPNAME IS: " + folder));
    EXPECT_TRUE(log.contains("getUserPath returns " + path));

    // With one argument the same name serves for display and for the folder.
    resources.setAppName("Solo");
    EXPECT_EQ(resources.appName(), "Solo");
    EXPECT_EQ(resources.appDirName(), "Solo");
}

// Sizes are kept in memory and written only when saveSceneSizes is called. The first half saves
// with no file on disk and expects none to appear; the second half puts a file there and expects
// it to be updated.
TEST(DirectorResources, SceneSizesAreReadAndOnlyAnExistingFileIsRewritten) {
    TempDir dir;
    DirectorResources resources;
    resources.setBaseDataPath(dir.path() + "/");
    EXPECT_TRUE(resources.sceneSizes().empty());
    resources.sceneSizes().set("data/scenes/menu.sg.xml", 51);
    resources.saveSceneSizes();
    EXPECT_FALSE(KSFileExists(dir.file("data/scene_sizes.xml"))); // a missing file is not created

    writeText(dir.file("data/scene_sizes.xml"), table("<key>data/scenes/game.sg.xml</key><integer>120</integer>"));
    // The file was written after the first call, so the base path is set again to have it read.
    resources.setBaseDataPath(dir.path() + "/"); // reloads the sizes
    EXPECT_EQ(resources.sceneSizes().get("data/scenes/game.sg.xml").intValue(), 120);
    resources.sceneSizes().set("data/scenes/menu.sg.xml", 51);
    LogCapture log;
    resources.saveSceneSizes();
    EXPECT_TRUE(log.contains("writing scene_sizes.xml"));
    // Reading the file back shows that the new entry was added and the loaded entry of 120 was
    // kept.
    auto saved = PropertyList::readDictionary(dir.file("data/scene_sizes.xml"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->get("data/scenes/menu.sg.xml").intValue(), 51);
    EXPECT_EQ(saved->get("data/scenes/game.sg.xml").intValue(), 120);
}

TEST(Director, ForwardsToItsResourcesAndStartsAfreshAfterShutdown) {
    TempDir dir;
    // Drops whatever earlier tests left in the shared Director, so the values below come from this
    // test alone.
    Director::shutdown();
    Director::setBaseDataPath(dir.path() + "/");
    Director::setSize(KSMakeSize(1024, 768));
    Director::setDevMode(true);
    EXPECT_EQ(Director::baseDataPath(), dir.path() + "/");
    EXPECT_EQ(Director::size(), KSMakeSize(1024, 768));
    EXPECT_TRUE(Director::devMode());
    // After the second shutdown the defaults must be back: an empty base path, 800 by 600,
    // developer mode off, the name app and no language.
    Director::shutdown();
    EXPECT_EQ(Director::baseDataPath(), "");
    EXPECT_EQ(Director::size(), KSMakeSize(800, 600));
    EXPECT_FALSE(Director::devMode());
    EXPECT_EQ(Director::appName(), "app");
    EXPECT_FALSE(Director::currentLocaleName());
}
