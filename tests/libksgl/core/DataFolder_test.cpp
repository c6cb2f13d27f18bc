/*
 * Checks how resource paths and texts are resolved for the selected language. Each test writes
 * small files into a temporary folder, points a DataFolder at it or loads tables from it, selects
 * a language code and compares what comes back. Loading a table and selecting a language are
 * separate steps: tables are kept by code, and a code can be selected without having a table. The
 * last test reaches the same behaviour through the running game's context and the free functions.
 */
#include "core/DataFolder.h"

#include <gtest/gtest.h>

#include "core/KSContext.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
// Creates the parent folders first, so a test can name a nested path directly. The path must
// contain a slash, because the part before the last one is taken as the folder. A failed write
// ends only this helper; the calling test records the failure and goes on.
void writeText(const std::string& path, const std::string& text) {
    std::size_t slash = path.rfind('/');
    KSCreateDirectories(path.substr(0, slash));
    ASSERT_EQ(KSWriteFileAtomically(path, text), "");
}

// Wraps key and value pairs in the smallest property list whose root is a dictionary, the root
// that the tables loaded here need.
std::string table(const std::string& entries) {
    return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
}
} // namespace

// The language folder goes between the base path and the relative path, so data/gfx/logo.png is
// looked for as de/data/gfx/logo.png first. The choice is made file by file: other.png has no
// German copy and gets the plain path, even though neither file exists.
TEST(DataFolder, GetPathPrefersTheLanguageFolder) {
    TempDir dir;
    DataFolder resources;
    resources.setBaseDataPath(dir.path() + "/");
    writeText(dir.file("data/gfx/logo.png"), "plain");
    writeText(dir.file("de/data/gfx/logo.png"), "german");

    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("data/gfx/logo.png")); // no language yet
    resources.setLocale("de");
    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("de/data/gfx/logo.png"));
    EXPECT_EQ(resources.getPath("data/gfx/other.png"), dir.file("data/gfx/other.png"));
    // Selecting a language without a folder must bring back the plain path, not keep the German
    // one found before.
    resources.setLocale("fr");
    EXPECT_EQ(resources.getPath("data/gfx/logo.png"), dir.file("data/gfx/logo.png"));
}

TEST(DataFolder, TranslateString) {
    TempDir dir;
    writeText(dir.file("de.plist.xml"), table("<key>Play</key><string>Spielen</string>"
                                              "<key>Empty</key><string></string>"
                                              "<key>Welcome</key><string>Willkommen, %@!</string>"
                                              "<key>Count</key><integer>3</integer>"));
    DataFolder resources;
    EXPECT_EQ(resources.translateString("Play"), "Play"); // no table selected
    resources.loadLocale("de", dir.file("de.plist.xml"));
    resources.setLocale("de");
    EXPECT_EQ(resources.currentLocaleName(), "de");
    // The translations run while this array is being built, so the table has to be loaded and
    // selected above it.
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

// Three kinds of bad table are covered: one cut off before its closing plist tag, one that is
// well-formed but has an array as its root, and one whose file is missing. A good English table is
// loaded first, so that a fallback to it would show up.
TEST(DataFolder, UnreadableTableIsNotStoredAndLeavesTextsUntranslated) {
    TempDir dir;
    writeText(dir.file("en.plist.xml"), table("<key>Play</key><string>Play!</string>"));
    writeText(dir.file("xx.plist.xml"), "<plist><dict><key>Play</key></dict>");
    writeText(dir.file("arr.plist.xml"), "<plist><array/></plist>");
    DataFolder resources;
    resources.loadLocale("en", dir.file("en.plist.xml"));
    resources.loadLocale("xx", dir.file("xx.plist.xml"));
    resources.loadLocale("ar", dir.file("arr.plist.xml"));
    resources.loadLocale("zz", dir.file("missing.plist.xml"));
    for (const char* code : {"xx", "ar", "zz"}) {
        resources.setLocale(code);
        // The code stays selected although no table was stored under it.
        EXPECT_EQ(resources.currentLocaleName(), code);
        EXPECT_EQ(resources.translateString("Play"), "Play") << code; // English is no fallback
    }
    // The failed loads must not have disturbed the table that was already stored.
    resources.setLocale("en");
    EXPECT_EQ(resources.translateString("Play"), "Play!");
}

// Polish is used because it has separate forms for one, few and many. The count picks the
// category, the category picks the entry in the nested dictionary, and the count then replaces the
// %@ marker. For 22 the last digit decides, so it takes the few form like 2, while 0 and 5 take
// many.
TEST(DataFolder, TranslatePluralTakesTheFormOfTheCountsCategory) {
    TempDir dir;
    const std::string coins = "<key>coins</key><dict>"
                              "<key>one</key><string>%@ moneta</string>"
                              "<key>few</key><string>%@ monety</string>"
                              "<key>many</key><string>%@ monet</string>"
                              "<key>other</key><string>%@ monety</string></dict>";
    // The gap entry has an empty many form and no few form, so counts 5 and 3 reach the fallback
    // in two different ways.
    writeText(dir.file("pl.plist.xml"),
              table(coins + "<key>plain</key><string>%@ x</string>"
                            "<key>gap</key><dict><key>one</key><string>%@ jeden</string>"
                            "<key>many</key><string></string>"
                            "<key>other</key><string>%@ inne</string></dict>"));
    writeText(dir.file("en.plist.xml"), table("<key>coins</key><dict><key>one</key><string>%@ coin</string>"
                                              "<key>other</key><string>%@ coins</string></dict>"));
    DataFolder resources;
    EXPECT_EQ(resources.translatePlural("%@ coins", 3), "3 coins"); // no table: the key is the format
    resources.loadLocale("pl", dir.file("pl.plist.xml"));
    resources.loadLocale("en", dir.file("en.plist.xml"));
    resources.setLocale("pl");
    struct Case {
        const char* key;
        std::int64_t count;
        const char* expected;
    } cases[] = {
        {"coins", 1, "1 moneta"},       {"coins", 2, "2 monety"},
        {"coins", 5, "5 monet"},        {"coins", 22, "22 monety"},
        {"coins", 0, "0 monet"},        {"plain", 5, "5 x"},  // one text for every count
        {"gap", 1, "1 jeden"},          {"gap", 5, "5 inne"}, // an empty form falls back to "other"
        {"gap", 3, "3 inne"},                                 // and so does a missing one
        {"unknown %@", 2, "unknown 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resources.translatePlural(c.key, c.count), c.expected) << c.key << " " << c.count;
    }
    // Without a count the "other" form stands for the entry.
    EXPECT_EQ(resources.translateString("coins"), "%@ monety");
    // Both tables stay loaded, so switching needs no reload. English has only two forms, and 101
    // takes other, unlike 1.
    resources.setLocale("en");
    EXPECT_EQ(resources.translatePlural("coins", 1), "1 coin");
    EXPECT_EQ(resources.translatePlural("coins", 101), "101 coins");
}

// Both files use the same key under the same code, so the second text shows that the later load
// wins.
TEST(DataFolder, LoadingATableAgainReplacesIt) {
    TempDir dir;
    writeText(dir.file("a.plist.xml"), table("<key>k</key><string>one</string>"));
    writeText(dir.file("b.plist.xml"), table("<key>k</key><string>two</string>"));
    DataFolder resources;
    resources.loadLocale("en", dir.file("a.plist.xml"));
    resources.loadLocale("en", dir.file("b.plist.xml"));
    resources.setLocale("en");
    EXPECT_EQ(resources.translateString("k"), "two");
}

TEST(DataFolder, TheRunningGameHasOneReachedByTheFreeFunctions) {
    TempDir dir;
    writeText(dir.file("data/a.txt"), "plain");
    writeText(dir.file("de/data/a.txt"), "german");
    writeText(dir.file("de.plist.xml"), table("<key>Play</key><string>Spielen</string>"));
    // Starts from an empty context, so that a folder or table left by an earlier test cannot
    // affect the results.
    KSContext::reset();
    DataFolder& data = KSContext::current().data();
    data.setBaseDataPath(dir.path() + "/");
    data.loadLocale("de", dir.file("de.plist.xml"));
    data.setLocale("de");
    EXPECT_EQ(KSDataPath("data/a.txt"), dir.file("de/data/a.txt"));
    EXPECT_EQ(KSTranslateString("Play"), "Spielen");
    EXPECT_TRUE(data.hasLocale("de"));
    EXPECT_FALSE(data.hasLocale("fr"));
    // The reference taken above is not used past this point; the checks go through the free
    // functions, which must see the new state.
    KSContext::reset(); // a new game starts with the plain folder and no tables
    EXPECT_EQ(KSDataPath("data/a.txt"), "data/a.txt");
    EXPECT_EQ(KSTranslateString("Play"), "Play");
}
