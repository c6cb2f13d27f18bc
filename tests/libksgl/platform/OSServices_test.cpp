/*
 * Tests the services taken from the operating system: crash logging, the user's languages and the
 * program's path. The crash happens in a forked child, and the parent reads its exit status and
 * log. The language test rewrites the process's environment, so it sets all four variables for
 * each case and clears them at the end.
 */
#include "platform/OSServices.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/KSFile.h"
#include "support/TestSupport.h"

TEST(OSServices, ACrashLeavesABacktraceInTheLog) {
    TempDir dir;
    const std::string log = dir.file("log.txt");
    pid_t child = ::fork();
    if (child == 0) {
        os::installCrashHandler(log);
        // The signal should end the child here. If it did not, the exit after it would keep the
        // child from running the rest of the tests, and WIFSIGNALED would fail in the parent.
        std::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV); // the crash goes on after the log line
    // A missing log becomes an empty text, which fails the search below instead of stopping the
    // test here.
    std::string text = KSReadFile(log).value_or("");
    EXPECT_NE(text.find("*** crash: Segmentation fault; backtrace:"), std::string::npos) << text;
    EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(OSServices, UserLanguagesFromTheEnvironment) {
    // LANGUAGE lists preferences; of the locale settings the first one set is the one in force.
    struct Case {
        // A null pointer leaves the variable unset, while an empty string sets it to nothing; both
        // are tried.
        const char* language;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        // Languages in order of preference, without region or repeats: pl:ru_RU:pl_PL with LANG
        // de_DE gives pl, ru, then de from the locale.
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, "de_DE.UTF-8", nullptr, "fr_FR", {"de"}},
        {nullptr, "", nullptr, "fr_FR.UTF-8", {"fr"}}, // an empty setting counts as unset
        {nullptr, nullptr, "it_IT", "fr_FR", {"it"}},
        {nullptr, nullptr, nullptr, "de_AT.UTF-8", {"de"}},
        {nullptr, nullptr, nullptr, "sr@latin", {"sr"}},
        {nullptr, "C", nullptr, "de_DE", {}}, // LC_ALL=C is in force and names no language
        {nullptr, nullptr, nullptr, "C.UTF-8", {}},
        {nullptr, nullptr, nullptr, "POSIX", {}},
        {nullptr, nullptr, nullptr, "PT_br", {"pt"}},
        {nullptr, nullptr, nullptr, nullptr, {}},
        {"pl:ru_RU:pl_PL", nullptr, nullptr, "de_DE.UTF-8", {"pl", "ru", "de"}},
        {"sv_SE::xyz:es", "C", nullptr, nullptr, {"sv", "es"}}, // an empty or malformed entry adds nothing
        {"", nullptr, nullptr, "fr_CA", {"fr"}},
    };
    const auto put = [](const char* variable, const char* value) {
        value ? ::setenv(variable, value, 1) : ::unsetenv(variable);
    };
    for (const Case& c : cases) {
        put("LANGUAGE", c.language);
        put("LC_ALL", c.lc_all);
        put("LC_MESSAGES", c.lc_messages);
        put("LANG", c.lang);
        EXPECT_EQ(os::userLanguages(), c.expected) << "LANGUAGE=" << (c.language ? c.language : "(unset)")
                                                   << " LANG=" << (c.lang ? c.lang : "(unset)");
    }
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        ::unsetenv(variable);
    }
}

TEST(OSServices, ExecutablePathNamesTheRunningTestProgram) {
    const std::filesystem::path path = os::executablePath();
    EXPECT_TRUE(path.is_absolute()) << path;
    // Tied to the name of the test binary, so renaming that target means changing this line.
    EXPECT_EQ(path.filename(), "ksgl_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}
