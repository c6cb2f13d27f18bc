/*
 * Feeds argument lists to `parseCommandLine` and checks the action, the exit status that
 * `exitStatusOf` derives from it, and the text to be printed. The parser returns its result
 * instead of printing or exiting, so many command lines can be tried in one process. The arguments
 * are given without the program's name.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

using Action = CommandLine::Action;

TEST(CommandLine, TakesHelpAndVersionAndRefusesEverythingElse) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string message; // a part of a usage error's message
    } cases[] = {
        {{}, Action::Play, ""},
        {{"--help"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--version", "--help"}, Action::Version, ""}, // the first one decides
        {{"--bogus"}, Action::UsageError, "quillmoor: unknown option '--bogus'\n"},
        {{"-h"}, Action::UsageError, "unknown option '-h'"},
        {{"--help", "-x"}, Action::UsageError, "unknown option '-x'"}, // refused even after --help
        {{"levels/3"}, Action::UsageError, "quillmoor: unexpected argument 'levels/3'\n"},
        {{""}, Action::UsageError, "unexpected argument ''"},
    };
    for (const Case& c : cases) {
        // A label for failure messages; the first argument may be read only when there is one.
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << shown;
        // A usage error gives status 2, while playing, help and version give 0.
        EXPECT_EQ(exitStatusOf(line.action), c.action == Action::UsageError ? 2 : 0) << shown;
        if (c.action == Action::UsageError) {
            // A search, not a comparison, so a case may give just the telling part of the message.
            EXPECT_NE(line.text.find(c.message), std::string::npos) << line.text;
            EXPECT_NE(line.text.find("Try 'quillmoor --help'"), std::string::npos) << line.text;
        }
    }
}

TEST(CommandLine, VersionIsTheProjectsAndHelpNamesTheEnvironmentAndTheFiles) {
    // The version macro is a string literal, which the compiler joins with its neighbours.
    EXPECT_EQ(parseCommandLine({"--version"}).text, "Quillmoor " QM_PROJECT_VERSION "\n");
    const std::string help = parseCommandLine({"--help"}).text;
    for (const char* part : {"Usage: quillmoor [--help | --version]", "XDG_DATA_HOME", "QUILLMOOR_RENDERER",
                             "QUILLMOOR_GAME_ROOT", "QUILLMOOR_STAT_HOST", "Quillmoor/users.xml",
                             "Quillmoor/log.txt", "settings.xml"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
    // Measures the help line by line without the newline: in "ab\ncd\n" the first line runs from 0
    // to 2, then `start` becomes 3 and the next ends at 5.
    std::size_t start = 0;
    for (std::size_t end = help.find('\n'); end != std::string::npos;
         end = help.find('\n', start = end + 1)) {
        EXPECT_LE(end - start, 80u) << "a terminal's width: " << help.substr(start, end - start);
    }
}
