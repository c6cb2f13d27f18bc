/*
 * Checks how level data is converted on reading and what saving an edited level puts back into its
 * file. The first two tests call the static number and grid helpers directly on property-list
 * values. The others share a fixture with a temporary folder: each puts a small XML file there,
 * loads it as both raw text and a dictionary, then passes the dictionary, a set of cells and the
 * raw text to the writer. That text has to be the one loaded earlier, because the revision rises
 * only when the new output differs from it.
 */
#include "rules/LevelFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "config.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

TEST(LevelFile, NumbersReadFromNumbersOrDecimalStrings) {
    struct Case {
        PlistValue value;
        std::int32_t expected;
    };
    // Fractions are cut toward zero, so 3.9 gives 3. Text without a number and an empty value give
    // 0, and 2^40 either way is held at the 32-bit limits instead of wrapping. The lowest limit is
    // spelled as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {PlistValue(7), 7},
        {PlistValue("12"), 12},
        {PlistValue("-5"), -5},
        {PlistValue(3.9), 3},
        {PlistValue("abc"), 0},
        {PlistValue(), 0},
        {PlistValue(static_cast<long long>(1) << 40), 2147483647},
        {PlistValue(-(static_cast<long long>(1) << 40)), -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelFile::intValue(c.value), c.expected) << c.value.description();
    }
    EXPECT_FLOAT_EQ(LevelFile::floatValue(PlistValue("95.5")), 95.5f);
    EXPECT_FLOAT_EQ(LevelFile::floatValue(PlistValue(120)), 120.0f);
}

TEST(LevelFile, GridStringsArePaddedWithZerosAndReadAsCharacters) {
    // The bytes C3 A9 encode one character, so four bytes become three characters and grid
    // positions count characters, not bytes.
    const std::u16string grid = LevelFile::gridString(PlistValue("12\xC3\xA9"));
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(LevelFile::gridChar(grid, 0), u'1');
    EXPECT_EQ(LevelFile::gridChar(grid, 2), u'\u00E9');
    EXPECT_EQ(LevelFile::gridChar(grid, 3), u'0');
    EXPECT_EQ(LevelFile::gridChar(grid, 100000), u'0');
    EXPECT_TRUE(LevelFile::gridString(PlistValue()).empty());
    // Malformed UTF-8 still gives one character per bad byte.
    EXPECT_EQ(LevelFile::gridString(PlistValue("\xFF"
                                               "1")),
              std::u16string(u"\uFFFD1"));
}

class LevelWriter : public ::testing::Test {
protected:
    std::string path() const { return dir.file("level.plist.xml"); }
    // Fills text with the exact file content, or "" when it cannot be read, so a later write can
    // be compared with it.
    PlistDictionaryRef load(std::string* text) {
        *text = KSReadFile(path()).value_or("");
        return LevelFile::read(path());
    }
    // Cells lie row by row, so g[1] is (1,0) and g[SIZE_X] is (0,1). Cells not set here keep their
    // defaults and must be saved as '0'.
    std::vector<LevelFile::CellData> grid() const {
        std::vector<LevelFile::CellData> g(static_cast<std::size_t>(SIZE_X) * SIZE_Y);
        g[0] = {0, u'3', false};
        g[1] = {2, u'0', true};
        g[SIZE_X] = {1, u'9', true};
        return g;
    }
    TempDir dir;
};

TEST_F(LevelWriter, WritesGridsDropsNonTypeKeysAndBonuses) {
    std::ofstream(path())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
           "<key>options</key><dict><key>balls</key><string>3</string></dict>"
           "<key>probs</key><dict><key>1</key><real>1</real><key>A</key><real>1</real>"
           "<key>b</key><real>0.5</real><key>:</key><real>1</real></dict>"
           "<key>delays</key><dict><key>9</key><integer>5</integer><key></key><integer>1</integer></dict>"
           "<key>bonuses</key><string>x</string></dict></plist>";
    std::string loaded;
    PlistDictionaryRef root = load(&loaded);
    ASSERT_TRUE(root);
    ASSERT_TRUE(LevelFile::write(path(), root, grid(), loaded));

    std::string text;
    PlistDictionaryRef saved = load(&text);
    ASSERT_TRUE(saved);
    const PlistDictionary& options = *saved->get("options").asDictionary();
    const std::string map = options.get("map").stringValue();
    // One character per cell, 17 columns by 9 rows.
    ASSERT_EQ(map.size(), 153u);
    // The map character is one above the cell's first value: 0 becomes '1', 2 becomes '3', and the
    // untouched third cell stays '0'.
    EXPECT_EQ(map.substr(0, 3), "130");
    EXPECT_EQ(map.substr(SIZE_X, 2), "20");
    EXPECT_EQ(options.get("preplaced_balls").stringValue().substr(0, 2), "30");
    EXPECT_EQ(options.get("preplaced_balls").stringValue()[SIZE_X], '9');
    EXPECT_EQ(options.get("locks").stringValue().substr(0, 3), "010");
    EXPECT_EQ(options.get("locks").stringValue()[SIZE_X], '1');
    EXPECT_EQ(options.get("balls").stringValue(), "3");
    EXPECT_EQ(saved->get("probs").asDictionary()->keys(), (std::vector<std::string>{"1", "b"}));
    EXPECT_EQ(saved->get("delays").asDictionary()->keys(), (std::vector<std::string>{"9"}));
    EXPECT_FALSE(saved->contains("bonuses"));
    // With no revision in the source, counting starts from 0.
    EXPECT_EQ(saved->get("revision").intValue(), 1) << "the text changed, so the revision went up";
}

TEST_F(LevelWriter, RevisionRisesByOneOnlyWhenTheTextChanged) {
    // The revision is stored as a string here, and must still count as the number 4.
    std::ofstream(path()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                             "<key>revision</key><string>4</string></dict></plist>";
    std::string loaded;
    PlistDictionaryRef root = load(&loaded);
    ASSERT_TRUE(LevelFile::write(path(), root, grid(), loaded));
    std::string first_text;
    PlistDictionaryRef first = load(&first_text);
    EXPECT_EQ(first->get("revision").intValue(), 5);

    // Saving what was just written, compared with that text: nothing changed, the revision stays.
    ASSERT_TRUE(LevelFile::write(path(), first, grid(), first_text));
    std::string second_text;
    PlistDictionaryRef second = load(&second_text);
    EXPECT_EQ(second->get("revision").intValue(), 5);
    // Equal text shows that writing is repeatable; if the output varied between saves, each save
    // would raise the revision.
    EXPECT_EQ(second_text, first_text);
}

TEST_F(LevelWriter, AFailedWriteLeavesThePreviousFile) {
    std::ofstream(path())
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict/></plist>";
    std::string loaded;
    PlistDictionaryRef root = load(&loaded);
    std::string error;
    EXPECT_FALSE(LevelFile::write(dir.file("missing-folder/level.plist.xml"), root, grid(), loaded, &error));
    EXPECT_EQ(KSReadFile(path()).value_or(""), loaded);
    EXPECT_FALSE(error.empty()) << "the reason is given for the screen";
    // The dictionary belongs to the caller, so a failed save must not leave a raised number in it
    // for the next attempt.
    EXPECT_FALSE(root->contains("revision")) << "a save that did not happen raises no revision";
    EXPECT_FALSE(LevelFile::write(path(), nullptr, grid(), loaded));
}
