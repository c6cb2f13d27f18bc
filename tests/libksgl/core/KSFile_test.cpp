#include "core/KSFile.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestSupport.h"

TEST(KSFile, AtomicWriteReplacesAndReadsBack) {
    TempDir dir;
    std::string path = dir.file("a.txt");
    EXPECT_FALSE(KSFileExists(path));
    EXPECT_FALSE(KSReadFile(path));
    EXPECT_EQ(KSWriteFileAtomically(path, "first"), "");
    EXPECT_EQ(KSReadFile(path), "first");
    std::string binary("x\0y\xff", 4);
    EXPECT_EQ(KSWriteFileAtomically(path, binary), "");
    EXPECT_EQ(KSReadFile(path), binary);
    EXPECT_EQ(KSWriteFileAtomically("", "x"), "no file name");
}

TEST(KSFile, CreateDirectoriesMakesEveryMissingParent) {
    TempDir dir;
    std::string deep = dir.file("one/two/three");
    EXPECT_TRUE(KSCreateDirectories(deep));
    EXPECT_TRUE(KSIsDirectory(deep));
    EXPECT_TRUE(KSCreateDirectories(deep)); // existing is fine
    EXPECT_FALSE(KSCreateDirectories(""));
}

TEST(KSFile, PathJoin) {
    EXPECT_EQ(KSPathJoin("a", "b"), "a/b");
    EXPECT_EQ(KSPathJoin("a/", "b"), "a/b");
    EXPECT_EQ(KSPathJoin("", "b"), "b");
}

// What is not a regular file (a folder, a device that never ends, a pipe nobody writes to) and a file
// above the size limit are refused at once and logged; a missing file is refused in silence.
TEST(KSFile, ReadRefusesWhatIsNotARegularFileOrTooLarge) {
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string large = dir.file("large.xml");
    {
        std::ofstream out(large);
        out << "<plist/>";
    }
    std::filesystem::resize_file(large, kMaxReadFileSize + 1); // sparse: no disk space used
    const std::string at_limit = dir.file("at_limit.xml");
    { std::ofstream out(at_limit); }
    std::filesystem::resize_file(at_limit, kMaxReadFileSize);

    struct Case {
        std::string path;
        std::string logged;
    } cases[] = {
        {dir.path(), dir.path() + " is not a regular file; not read"},
        {"/dev/zero", "/dev/zero is not a regular file; not read"},
        {pipe, pipe + " is not a regular file; not read"},
        {large, large + " is larger than " + std::to_string(kMaxReadFileSize) + " bytes; not read"},
        {dir.file("missing.xml"), ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(KSReadFile(c.path)) << c.path;
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines.empty()) << c.path;
        } else {
            EXPECT_EQ(log.lines, std::vector<std::string>{c.logged + "\n"}) << c.path;
        }
    }
    LogCapture log;
    std::optional<std::string> whole = KSReadFile(at_limit);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), kMaxReadFileSize);
    EXPECT_TRUE(log.lines.empty());
}

// A folder path longer than the system takes cannot be made: false, and none of the folders made on
// the way stays behind.
TEST(KSFile, CreateDirectoriesOverTheSystemLimitLeavesNothingBehind) {
    TempDir dir;
    std::string deep = dir.path();
    const std::string part(200, 'd');
    while (deep.size() <= PATH_MAX) {
        deep += "/" + part;
    }
    LogCapture log;
    EXPECT_FALSE(KSCreateDirectories(deep));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "partial folders left behind";
    EXPECT_TRUE(log.contains("cannot create the folder " + deep));

    // A file in the way: the folder made before it goes too.
    ASSERT_EQ(KSWriteFileAtomically(dir.file("file"), "x"), "");
    EXPECT_FALSE(KSCreateDirectories(dir.file("new/../file/below")));
    EXPECT_FALSE(KSIsDirectory(dir.file("new")));
}
