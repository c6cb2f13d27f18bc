#include "core/KSFile.h"

#include <gtest/gtest.h>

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
