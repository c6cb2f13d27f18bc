#pragma once
// The game root: the folder that holds the game's data/ (and the optional installation files
// settings.xml and devmode). Every program of the game reads its data by relative paths ("data/..."),
// so it makes the game root its working directory before anything is read. Where the root is:
//
//   1. the folder named by QUILLMOOR_GAME_ROOT, when that is set and not empty (development: a copy of
//      the data, a game root of a test); it must hold data/, or the program stops;
//   2. the executable's own folder, when it holds data/ (the build's game root, build/stage/);
//   3. the installed data folder, found relative to the executable's folder by a path the build
//      fixes for each program (games/quillmoor finds ../share/quillmoor).
//
// The working directory the program was started in plays no part, so an installed game starts the
// same from any folder, and a data/ folder that happens to be there is never taken for the game's.

#include <string>

// The environment variable that names the game root.
inline constexpr const char* GAME_ROOT_VARIABLE = "QUILLMOOR_GAME_ROOT";

struct GameRootChoice {
    std::string folder;  // the game root; empty when none was found
    std::string problem; // why none was found, for the player to read
};

// Chooses the game root by the rules above from the variable's value (nullptr when unset), the folder
// of the executable and the installed data folder relative to it. Only looks; changes nothing.
GameRootChoice findGameRoot(const char* variable, const std::string& executable_folder,
                            const std::string& installed_root);

// Finds the game root for the running program (its file from the system, the variable from the
// environment) and makes it the working directory. False, with the reason on standard error prefixed
// by `program`, when there is none or it cannot be entered.
bool enterGameRoot(const std::string& program, const std::string& installed_root);
