#pragma once
// The application layer's part of the running game's context: the window, the main loop's running
// flag, development mode, the director's resources and the user profiles. The first director
// operation makes it and runs the one-time initialisation; `Director::shutdown` takes it down with
// the rest of the context.

#include <cstdint>
#include <string>
#include <vector>

#include "app/DirectorResources.h"
#include "core/KSContext.h"
#include "core/KSGeometry.h"
#include "core/PropertyList.h"

struct WindowState {
    KSSize window_size{800.0f, 600.0f};
    KSSize desktop_size;
    KSSize saved_window_size{800.0f, 600.0f};
    bool fullscreen = false;
    bool icon_set = false;
};

// The user manager's profiles, as loaded from the users file.
struct UserProfiles {
    bool loaded = false;
    std::vector<PlistDictionaryRef> users;
    std::string filename;
    std::int32_t selected_idx = -1;
    // Where progress cannot be saved (the folder), once a save failed or the folder cannot be
    // written; the player is told once per running game.
    std::string save_problem;
    bool save_problem_shown = false;
    // The users file on disk was read or written whole by this game, so the next save may keep it as
    // the backup.
    bool file_readable = false;
    // The players came from the backup because the users file could not be read; the player is told
    // once.
    bool restored_from_backup = false;
};

class AppState : public KSContextPart {
public:
    static constexpr int kRank = kAppRank;
    // The application's state, made and initialised (once per running game) on first use.
    static AppState& current();

    ~AppState() override;

    DirectorResources resources;
    WindowState window;
    bool running = false;
    bool dev_mode = false;
    UserProfiles users;
};
