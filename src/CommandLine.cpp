/*
 * Turns the program's arguments into one action with the text that belongs to it, and maps an
 * action to an exit status. The arguments are read left to right into a result that starts as
 * Play, so an empty list starts the game. The help or version text is filled in after the loop,
 * when no argument can turn the line into a usage error any more. Nothing is printed here: the
 * text goes back to the caller.
 */
#include "CommandLine.h"

namespace {

// A raw string: its line breaks and spaces reach the player exactly as typed here, so indenting
// the text to match the code would change the output.
const char* const HELP_TEXT =
    R"(Usage: quillmoor [--help | --version]

Quillmoor is a casual puzzle game: move coloured balls along free paths on a
17 x 9 board; lines of three or more vanish for points. Everything else is
chosen in the game's menus.

Options:
  --help       show this help and exit
  --version    show the version and exit

Environment:
  XDG_DATA_HOME         where the players' files are kept
                        (default ~/.local/share)
  LANGUAGE, LC_ALL, LC_MESSAGES, LANG
                        the language of the texts for a player who has chosen
                        none in the settings, when the game has it (English,
                        German, French, Spanish, Italian, Polish, Russian)
  QUILLMOOR_RENDERER    gl or soft: the graphics device (OpenGL by default; the
                        software renderer when OpenGL cannot start)
  QUILLMOOR_GAME_ROOT   the folder that holds the game's data folder (for
                        development; by default the data installed with the
                        game)
  QUILLMOOR_STAT_HOST, QUILLMOOR_STAT_KEY, QUILLMOOR_STAT_SECRET,
  QUILLMOOR_MORE_GAMES_URL
                        override the installation's settings.xml

Files:
  $XDG_DATA_HOME/Quillmoor/users.xml
                        the players, their progress and settings
  $XDG_DATA_HOME/Quillmoor/log.txt
                        the log of the latest run
  GAME_ROOT/data/       the game's data: installed, ../share/quillmoor from the
                        program's folder
  GAME_ROOT/settings.xml
                        optional installation settings (statistics service,
                        "more games" address)
)";

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "--version") {
            // Later options leave the first choice alone: "--version --help" stays Version. The
            // loop still goes on, so that a bad argument further along is found.
            if (line.action == CommandLine::Action::Play) {
                line.action = argument == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
            }
            continue;
        }
        // A lone "-" is reported as an unknown option, an empty argument as an unexpected one,
        // shown as ''.
        const std::string what =
            !argument.empty() && argument[0] == '-' ? "unknown option" : "unexpected argument";
        // Drops an action chosen earlier: "--help foo" ends here and names 'foo'.
        return {CommandLine::Action::UsageError,
                "quillmoor: " + what + " '" + argument + "'\nTry 'quillmoor --help' for more information.\n"};
    }
    if (line.action == CommandLine::Action::Help) {
        line.text = HELP_TEXT;
    } else if (line.action == CommandLine::Action::Version) {
        // The literals are joined at compile time, so QM_VERSION must be a macro for a string
        // literal.
        line.text = "Quillmoor " QM_VERSION "\n";
    }
    return line;
}

int exitStatusOf(CommandLine::Action action) {
    return action == CommandLine::Action::UsageError ? 2 : 0;
}
