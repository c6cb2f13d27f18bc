#include "platform/OSServices.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/KSFile.h"
#include "support/TestSupport.h"

TEST(OSServices, ACrashLeavesABacktraceInTheLog) {
    TempDir dir;
    const std::string log = dir.file("log.txt");
    pid_t child = ::fork();
    if (child == 0) {
        os::installCrashHandler(log);
        std::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV); // the crash goes on after the log line
    std::string text = KSReadFile(log).value_or("");
    EXPECT_NE(text.find("*** crash: Segmentation fault; backtrace:"), std::string::npos) << text;
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(OSServices, UserLanguageFromTheEnvironment) {
    struct Case {
        const char* lc_all;
        const char* lang;
        const char* expected;
    } cases[] = {{"de_DE.UTF-8", "fr_FR", "de"}, {"", "fr_FR.UTF-8", "fr"}, {nullptr, "C", ""},
                 {nullptr, "PT_br", "pt"},       {nullptr, "ru", "ru"},     {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        c.lc_all ? ::setenv("LC_ALL", c.lc_all, 1) : ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        c.lang ? ::setenv("LANG", c.lang, 1) : ::unsetenv("LANG");
        EXPECT_EQ(os::userLanguage(), c.expected) << (c.lang ? c.lang : "(none)");
    }
    ::unsetenv("LC_ALL");
    ::unsetenv("LANG");
}

TEST(OSServices, ExecutablePathNamesTheRunningTestProgram) {
    const std::filesystem::path path = os::executablePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), "ksgl_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}
