#include "core/KSFile.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {
// The names of a folder's entries, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writes `text` to the end of a file descriptor; false when it does not all fit.
bool writeAll(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}
} // namespace

// The copy keeps the content the file had when it was made, also after the file is replaced; a second
// copy replaces the first (a copy made again before the file changed leaves nothing behind); a file that
// does not exist leaves the earlier copy as it was.
TEST(KSFile, KeepCopyHoldsTheContentOfItsMoment) {
    TempDir dir;
    const std::string path = dir.file("users.xml");
    const std::string copy = dir.file("users.xml.bak");
    ASSERT_EQ(KSWriteFileAtomically(path, "one"), "");
    EXPECT_EQ(KSKeepCopy(path, copy), "");
    EXPECT_EQ(KSKeepCopy(path, copy), "") << "the file not replaced since: the copy is kept";
    ASSERT_EQ(KSWriteFileAtomically(path, "two"), "");
    EXPECT_EQ(KSReadFile(copy), "one") << "the file's replacement does not reach the copy";
    EXPECT_EQ(KSKeepCopy(path, copy), "");
    ASSERT_EQ(KSWriteFileAtomically(path, "three"), "");
    EXPECT_EQ(KSReadFile(copy), "two");
    EXPECT_EQ(KSReadFile(path), "three");

    EXPECT_NE(KSKeepCopy(dir.file("missing.xml"), copy), "");
    EXPECT_EQ(KSReadFile(copy), "two");
    EXPECT_EQ(KSKeepCopy("", copy), "no file name");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"users.xml", "users.xml.bak"}))
        << "no temporary file stays";
}

// Only "NAME.XXXXXX" of a name the caller accepts, old enough, is removed; the rest of the folder stays.
TEST(KSFile, RemoveStaleTemporaryFilesTakesOnlyOldSiblingsOfTheNamedFiles) {
    TempDir dir;
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    struct Case {
        const char* name;
        bool young;
        bool removed;
    } cases[] = {
        {"03.plist.xml.Ab12Cd", false, true},    {"levelset.xml.zzzzzz", false, true},
        {"03.plist.xml.young1", true, false},    {"03.plist.xml", false, false},
        {"03.plist.xml.toolong7", false, false}, {"03.plist.xml.ab-12c", false, false},
        {"03.bot.json.Ab12Cd", false, false},    {"levelset.xml.bak", false, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(KSWriteFileAtomically(dir.file(c.name), "<plist"), "");
        if (!c.young) {
            std::filesystem::last_write_time(dir.file(c.name), old);
        }
    }
    std::filesystem::create_directory(dir.file("levelset.xml.Folder"));
    std::filesystem::last_write_time(dir.file("levelset.xml.Folder"), old);
    const std::vector<std::string> removed =
        KSRemoveStaleTemporaryFiles(dir.path(), [](std::string_view name) {
            return name.ends_with(".plist.xml") || name == "levelset.xml";
        });
    EXPECT_EQ(removed,
              (std::vector<std::string>{dir.file("03.plist.xml.Ab12Cd"), dir.file("levelset.xml.zzzzzz")}));
    for (const Case& c : cases) {
        EXPECT_EQ(KSFileExists(dir.file(c.name)), !c.removed) << c.name;
    }
    EXPECT_TRUE(KSIsDirectory(dir.file("levelset.xml.Folder"))) << "a folder is never taken";
    EXPECT_TRUE(
        KSRemoveStaleTemporaryFiles(dir.file("missing"), [](std::string_view) { return true; }).empty());
}

// A data folder that is full: the write fails with the system's reason, the file keeps its old content and
// no temporary file stays. The full folder is a small memory file system, mounted in a child process of
// its own (a user and mount namespace), so nothing outside the test sees it; where the system allows no
// such namespace the test is skipped.
TEST(KSFile, AtomicWriteIntoAFullFolderKeepsTheOldFile) {
    TempDir dir;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        auto map = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool done = fd >= 0 && writeAll(fd, text);
            if (fd >= 0) {
                ::close(fd);
            }
            return done;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !map("/proc/self/setgroups", "deny") ||
            !map("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !map("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=16k") != 0) {
            ::_exit(77);
        }
        const std::string path = dir.file("users.xml");
        std::string problems;
        if (KSWriteFileAtomically(path, "old") != "") {
            problems += "the small file was not written; ";
        }
        const std::string error = KSWriteFileAtomically(path, std::string(256 * 1024, 'x'));
        if (error.find("No space left on device") == std::string::npos) {
            problems += "the error was \"" + error + "\"; ";
        }
        if (KSReadFile(path) != "old") {
            problems += "the old content is gone; ";
        }
        if (namesIn(dir.path()) != std::vector<std::string>{"users.xml"}) {
            problems += "a temporary file stayed; ";
        }
        writeAll(report[1], problems);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string problems;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report[0], buffer, sizeof buffer)) > 0) {
        problems.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no user and mount namespace here to make a full file system in";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(problems, "");
}

TEST(KSFile, CreateDirectoriesMakesEveryMissingParent) {
    TempDir dir;
    std::string deep = dir.file("one/two/three");
    EXPECT_TRUE(KSCreateDirectories(deep));
    EXPECT_TRUE(KSIsDirectory(deep));
    EXPECT_TRUE(KSCreateDirectories(deep)); // existing is fine
    EXPECT_FALSE(KSCreateDirectories(""));
}

TEST(KSFile, PathJoinAndFolderOf) {
    EXPECT_EQ(KSPathJoin("a", "b"), "a/b");
    EXPECT_EQ(KSPathJoin("a/", "b"), "a/b");
    EXPECT_EQ(KSPathJoin("", "b"), "b");
    EXPECT_EQ(KSFolderOf("home/Quillmoor/users.xml"), "home/Quillmoor");
    EXPECT_EQ(KSFolderOf("users.xml"), ".");
    EXPECT_EQ(KSFolderOf("/users.xml"), "/");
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
