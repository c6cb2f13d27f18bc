/*
 * Reads property lists from fixture files and from strings, and writes trees of PlistValue back to
 * text and to disk. Containers are held by shared pointers, so a dictionary or array taken out of
 * a tree is still part of it, and a change made through it is written with the rest. Reading
 * reports failure by an empty result, while writing returns an error text that is empty on
 * success. Key order, number kinds and exact output are pinned because saved files have to come
 * back unchanged.
 */
#include "core/PropertyList.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {
// QM_FIXTURES_DIR has to be defined by the build as a string literal; wrapping it in std::string
// first lets + join the parts.
std::string fixture(const std::string& name) {
    return std::string(QM_FIXTURES_DIR) + "/plist/" + name;
}
} // namespace

TEST(PropertyList, ReadsAHandWrittenFile) {
    PlistDictionaryRef level = PropertyList::readDictionary(fixture("level_by_hand.plist.xml"));
    ASSERT_TRUE(level);
    // Compares order as well as names: keys() follows the document, not the alphabet.
    EXPECT_EQ(level->keys(), (std::vector<std::string>{"balls", "colors", "rate", "endless", "hint", "grid",
                                                       "probs", "blank", "empty", "escaped", "nothing"}));
    EXPECT_EQ(level->get("balls").intValue(), 12);
    EXPECT_EQ(level->get("colors").intValue(), 5);
    EXPECT_DOUBLE_EQ(level->get("rate").doubleValue(), 0.75);
    EXPECT_FALSE(level->get("endless").boolValue());
    EXPECT_TRUE(level->get("hint").boolValue());
    const PlistArrayRef& grid = level->get("grid").asArray();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->size(), 2u);
    EXPECT_EQ(grid->at(1).stringValue(), "1<2&3");
    const PlistDictionaryRef& probs = level->get("probs").asDictionary();
    ASSERT_TRUE(probs);
    EXPECT_EQ(probs->keys(), (std::vector<std::string>{"7", "3", "1"})); // document order
    EXPECT_EQ(level->get("blank").stringValue(), "   ");
    EXPECT_EQ(level->get("empty").stringValue(), "");
    // An empty string element is still a string. The check above could not tell, since only the
    // text is compared there.
    EXPECT_TRUE(level->get("empty").isString());
    EXPECT_EQ(level->get("escaped").stringValue(), "Tom & Jerry <3 \xE4\xB8\xAD\xE6\x96\x87");
    ASSERT_TRUE(level->get("nothing").asDictionary());
    EXPECT_TRUE(level->get("nothing").asDictionary()->empty());
    // Looking up an absent key gives a value of no kind, so callers can chain a conversion and get
    // its default.
    EXPECT_TRUE(level->get("absent").isNone());
}

TEST(PropertyList, ReadsAnArrayRoot) {
    PlistArrayRef list = PropertyList::readArray(fixture("array_root.plist.xml"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ(list->at(0).stringValue(), "level01");
    EXPECT_EQ(list->at(2).intValue(), -3);
    // Index 3 is one past the end of three items and gives a value of no kind, not an exception.
    EXPECT_TRUE(list->at(3).isNone());
    // The typed readers also check the root: a well-formed file whose root is the other container
    // gives a null pointer.
    EXPECT_EQ(PropertyList::readDictionary(fixture("array_root.plist.xml")), nullptr);
    EXPECT_EQ(PropertyList::readArray(fixture("level_by_hand.plist.xml")), nullptr);
}

TEST(PropertyList, BadFilesGiveNothing) {
    for (const char* name : {"missing.plist.xml", "empty.plist.xml", "truncated.plist.xml",
                             "key_without_value.plist.xml", "not_a_plist.xml", "bad_integer.plist.xml"}) {
        EXPECT_FALSE(PropertyList::readFile(fixture(name))) << name;
        EXPECT_EQ(PropertyList::readDictionary(fixture(name)), nullptr) << name;
    }
    // A plist holds one root value, so a second one makes the text invalid. Next come a dictionary
    // value with no key before it and an element of unknown name.
    EXPECT_FALSE(PropertyList::parse("<plist><string>a</string><string>b</string></plist>"));
    EXPECT_FALSE(PropertyList::parse("<plist><dict><string>a</string></dict></plist>"));
    EXPECT_FALSE(PropertyList::parse("<plist><unknown/></plist>"));
    EXPECT_FALSE(PropertyList::readFile(QM_FIXTURES_DIR)); // a folder
}

// Conversions never fail; text that is not a number counts as 0. Integers are cut toward zero, so
// "12.7" gives 12, and too large a number stops at INT64_MAX while its double stays near 1e20. The
// boolean looks at the value before it is cut: -0.5 is 0 as an integer yet true. "YES" and "true"
// are true as booleans but 0 as numbers.
TEST(PropertyList, ConversionsAcceptNumbersBooleansAndDecimalStrings) {
    struct Case {
        PlistValue value;
        std::int64_t i;
        double d;
        bool b;
    } cases[] = {
        {PlistValue(12), 12, 12.0, true},         {PlistValue("12"), 12, 12.0, true},
        {PlistValue(" -7"), -7, -7.0, true},      {PlistValue("+3"), 3, 3.0, true},
        {PlistValue("12.7"), 12, 12.7, true},     {PlistValue(12.7), 12, 12.7, true},
        {PlistValue(-0.5), 0, -0.5, true},        {PlistValue("abc"), 0, 0.0, false},
        {PlistValue(""), 0, 0.0, false},          {PlistValue("0"), 0, 0.0, false},
        {PlistValue("YES"), 0, 0.0, true},        {PlistValue("true"), 0, 0.0, true},
        {PlistValue("no"), 0, 0.0, false},        {PlistValue(true), 1, 1.0, true},
        {PlistValue(false), 0, 0.0, false},       {PlistValue(), 0, 0.0, false},
        {PlistValue::makeArray(), 0, 0.0, false}, {PlistValue("99999999999999999999"), INT64_MAX, 1e20, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.intValue(), c.i) << c.value.description();
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.d) << c.value.description();
        EXPECT_EQ(c.value.boolValue(), c.b) << c.value.description();
    }
}

TEST(PropertyList, RoundTripKeepsEverythingExactly) {
    auto root = std::make_shared<PlistDictionary>();
    root->set("zeta", "first key stays first");
    root->set("text", "Zoë & \"friends\" <tag> 'quoted' \xD0\xAE\xD0\xBB\xD0\xB8\xD1\x8F \xF0\x9F\x8E\xB2");
    // XML parsers turn a plain CR LF pair into one LF, so the return has to be written in a form
    // that survives reading.
    root->set("lines", "a\r\nb\tc\n");
    root->set("spaces", "  padded  ");
    root->set("int", -1234567890123LL);
    root->set("real", 0.1);
    // Has no short decimal form; it only compares equal after reading if enough digits were
    // written.
    root->set("third", 1.0 / 3.0);
    // Must not come back as the integer 2, which is checked by kind below.
    root->set("whole_real", 2.0);
    root->set("yes", true);
    root->set("no", false);
    root->set("number_as_text", "12");
    auto nested = std::make_shared<PlistArray>();
    nested->append(PlistValue::makeArray());
    nested->append(PlistValue::makeDictionary());
    auto inner = std::make_shared<PlistDictionary>();
    inner->set("k", PlistValue(std::make_shared<PlistArray>(PlistArray{1, "two", 3.5})));
    nested->append(PlistValue(inner));
    root->set("nested", PlistValue(nested));

    // Starts with text in it, so that the check after the call proves success clears it.
    std::string error = "unchanged";
    auto text = PropertyList::serialize(PlistValue(root), &error);
    ASSERT_TRUE(text) << error;
    EXPECT_EQ(error, "");
    auto back = PropertyList::parse(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, PlistValue(root));
    EXPECT_EQ(back->asDictionary()->keys(), root->keys());
    EXPECT_TRUE(back->asDictionary()->get("whole_real").kind() == PlistValue::Kind::Real);
    EXPECT_TRUE(back->asDictionary()->get("number_as_text").isString());
    // The second argument may be null when the caller does not want the reason.
    EXPECT_EQ(PropertyList::serialize(*back, nullptr), text); // writing again gives the same text
}

// Compares the whole text byte for byte: the header, one tab before entries of the root
// dictionary, the escaped ampersand, the short form of an empty array and the final line end.
// Changing any white space in the writer fails here.
TEST(PropertyList, WrittenTextIsThePublishedFormat) {
    auto root = std::make_shared<PlistDictionary>();
    root->set("a", "x&y");
    root->set("list", PlistValue::makeArray());
    auto text = PropertyList::serialize(PlistValue(root), nullptr);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n"
                     "<dict>\n"
                     "\t<key>a</key>\n"
                     "\t<string>x&amp;y</string>\n"
                     "\t<key>list</key>\n"
                     "\t<array/>\n"
                     "</dict>\n"
                     "</plist>\n");
}

TEST(PropertyList, UnwritableValuesReportAnError) {
    std::string error;
    // The bad value sits inside an array, so the error has to come up from a nested level and fail
    // the whole text.
    auto with_none = std::make_shared<PlistArray>();
    with_none->append(PlistValue());
    EXPECT_FALSE(PropertyList::serialize(PlistValue(with_none), &error));
    EXPECT_FALSE(error.empty());

    auto cycle = std::make_shared<PlistArray>();
    cycle->append(PlistValue(cycle)); // contains itself
    // Following the array into itself would never end; serialize has to notice and return with an
    // error.
    EXPECT_FALSE(PropertyList::serialize(PlistValue(cycle), &error));
    EXPECT_FALSE(error.empty());
    cycle->clear(); // break the cycle so the array is freed
}

TEST(PropertyList, ContainersAreSharedAndDeepCopiesAreNot) {
    PlistValue a = PlistValue::makeDictionary();
    PlistValue shared = a;
    // Taken before the key is set, so it stays empty, while the plain copy above points at the
    // same dictionary and sees the change.
    PlistValue copy = a.deepCopy();
    a.asDictionary()->set("k", 1);
    EXPECT_EQ(shared.asDictionary()->get("k").intValue(), 1);
    EXPECT_TRUE(copy.asDictionary()->empty());
}

// The order goes from b, a, c to a, c when b is removed, then to a, c, b. An index kept beside the
// keys has to stay right after a removal from the front, which the lookups of a and c check.
TEST(PropertyList, DictionaryKeepsKeyOrderThroughChanges) {
    PlistDictionary d;
    d.set("b", 1);
    d.set("a", 2);
    d.set("c", 3);
    d.set("a", 4); // replacing keeps the place
    d.remove("b");
    d.set("b", 5); // a removed key comes back last
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(d.get("a").intValue(), 4);
    EXPECT_EQ(d.get("c").intValue(), 3);
    // Removing a key that is not there does nothing.
    d.remove("missing");
    EXPECT_EQ(d.size(), 3u);
}

TEST(PropertyList, FileReadBackCanBeChangedInPlaceAndWrittenAgain) {
    TempDir dir;
    std::string path = dir.file("users.xml");
    auto root = std::make_shared<PlistDictionary>();
    auto users = std::make_shared<PlistArray>();
    auto ann = std::make_shared<PlistDictionary>();
    ann->set("name", "Ann");
    users->append(PlistValue(ann));
    root->set("users", PlistValue(users));
    ASSERT_EQ(PropertyList::writeFile(PlistValue(root), path), "");

    PlistDictionaryRef read = PropertyList::readDictionary(path);
    ASSERT_TRUE(read);
    // Shares the dictionary inside the tree that was read. Setting "money" here changes that tree,
    // and no step is needed to put the profile back before writing.
    PlistDictionaryRef profile = read->get("users").asArray()->at(0).asDictionary();
    profile->set("money", 250);
    read->get("users").asArray()->append(PlistValue::makeDictionary());
    ASSERT_EQ(PropertyList::writeFile(PlistValue(read), path), "");

    PlistDictionaryRef again = PropertyList::readDictionary(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get("users").asArray()->size(), 2u);
    EXPECT_EQ(again->get("users").asArray()->at(0).asDictionary()->get("money").intValue(), 250);
}

TEST(PropertyList, FailedWriteLeavesThePreviousFileAndNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("table.xml");
    ASSERT_EQ(PropertyList::writeFile(PlistValue("old"), path), "");
    // A value of no kind cannot be serialized, and the failure must leave the file on disk as it
    // was.
    EXPECT_NE(PropertyList::writeFile(PlistValue(), path), "") << "a value of no kind";
    EXPECT_EQ(PropertyList::readFile(path)->stringValue(), "old");

    std::string folder_target = dir.file("a_folder");
    std::filesystem::create_directory(folder_target);
    // A file cannot take the place of a folder, so the write fails after its target was named, and
    // the folder has to remain.
    EXPECT_NE(PropertyList::writeFile(PlistValue("new"), folder_target), "");
    EXPECT_TRUE(KSIsDirectory(folder_target));
    EXPECT_NE(PropertyList::writeFile(PlistValue("new"), dir.file("no/such/folder.xml")), "");

    // Counts entries of any name, so a leftover temporary file would raise the number whatever it
    // is called.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 2u); // table.xml and a_folder
}

// A control character that XML cannot carry never keeps a file from being written: it is left out of
// the string or key that holds it, the rest is written, and one line says so.
TEST(PropertyList, ControlCharactersAreLeftOutInsteadOfRefusingTheFile) {
    TempDir dir;
    const std::string path = dir.file("users.xml");
    auto root = std::make_shared<PlistDictionary>();
    root->set("name", std::string("An\x01n\x1f"));
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "e"
    // of "ey" would become part of the character code.
    root->set("k\x02"
              "ey",
              std::string("tab\tline\nreturn\r"));
    root->set("other", 7);
    LogCapture log;
    ASSERT_EQ(PropertyList::writeFile(PlistValue(root), path), "");
    // One line covers the whole file, not one per string: two characters in the value of "name"
    // and one in a key make 3.
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "property list: 3 control characters that XML cannot carry were left out\n"});
    PlistDictionaryRef read = PropertyList::readDictionary(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->get("name").stringValue(), "Ann");
    // Found under "key", since the character was dropped from the key itself.
    EXPECT_EQ(read->get("key").stringValue(), "tab\tline\nreturn\r") << "tab, line feed and return are kept";
    EXPECT_EQ(read->get("other").intValue(), 7);
}
