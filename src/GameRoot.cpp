/*
 * Decides which folder the program runs in, then moves the process there. The choice is kept apart
 * from the move: findGameRoot works from its parameters and looks at the disk, while enterGameRoot
 * gathers those values from the system, prints a problem and changes the directory.
 */
#include "GameRoot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "platform/OSServices.h"

namespace {
namespace fs = std::filesystem;

bool holdsData(const fs::path& folder) {
    std::error_code ignored;
    // The error_code overload does not throw on a file system error; a folder that cannot be
    // looked at counts as holding no data.
    return fs::is_directory(folder / "data", ignored);
}
} // namespace

GameRootChoice findGameRoot(const char* variable, const std::string& executable_folder,
                            const std::string& installed_root) {
    if (variable != nullptr && variable[0] != '\0') {
        if (holdsData(variable)) {
            return {variable, {}};
        }
        // No fallback to the other places, so a mistyped variable cannot start the game on
        // different data unnoticed.
        return {{}, std::string(GAME_ROOT_VARIABLE) + " names " + variable + ", which holds no data folder"};
    }
    if (executable_folder.empty()) {
        return {{},
                std::string("the system does not tell where the program is; set ") + GAME_ROOT_VARIABLE +
                    " to the folder that holds the game's data folder"};
    }
    const fs::path beside = executable_folder;
    if (holdsData(beside)) {
        return {beside.string(), {}};
    }
    // Resolves ".." in the text of the path alone: /opt/games with ../share/quillmoor gives
    // /opt/share/quillmoor.
    const fs::path installed = (beside / installed_root).lexically_normal();
    // An empty installed_root would only name the executable's folder again, which has just been
    // tried.
    if (!installed_root.empty() && holdsData(installed)) {
        return {installed.string(), {}};
    }
    return {{},
            "no data folder in " + beside.string() + " or " + installed.string() + "; set " +
                GAME_ROOT_VARIABLE + " to the folder that holds it"};
}

bool enterGameRoot(const std::string& program, const std::string& installed_root) {
    const std::string executable = os::executablePath();
    const std::string folder =
        executable.empty() ? std::string() : fs::path(executable).parent_path().string();
    const GameRootChoice choice = findGameRoot(std::getenv(GAME_ROOT_VARIABLE), folder, installed_root);
    if (choice.folder.empty()) {
        std::fprintf(stderr, "%s: cannot find the game's data: %s\n", program.c_str(),
                     choice.problem.c_str());
        return false;
    }
    // Holds for the whole process: relative paths opened from here on start at the game root.
    if (::chdir(choice.folder.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter the game's data folder %s: %s\n", program.c_str(),
                     choice.folder.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}
