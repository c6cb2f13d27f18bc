#pragma once
// The game's command line: it takes --help and --version and nothing else; the game itself is set up in
// its menus. An unknown option or any other argument is a usage error (exit status 2).

#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Play, Help, Version, UsageError };
    Action action = Action::Play;
    // Help: the help text; Version: the version line; UsageError: the message for standard error.
    std::string text;
};

// Reads the arguments after the program's name. The first of --help and --version decides; any
// other argument makes the whole line a usage error, naming it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The exit status for an action that ends the program before the game starts.
int exitStatusOf(CommandLine::Action action);
