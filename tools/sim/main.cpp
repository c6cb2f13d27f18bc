// quillmoor-sim LEVEL_FILE: the game's real board, headless, driven by text commands on standard input
// (see Simulator.h). Its working directory is a game root holding data/. Standard output carries only
// the JSON lines; the log goes to standard error.
//
// No window is opened: the renderer runs on the null device in simulate mode (nothing is drawn), audio
// is muted and the frame time is a fixed 1/60 s. With QUILLMOOR_SIM_RENDER=none in the environment the
// runner works without a renderer at all, about twice as fast, with the same results. The player profiles of
// a private, temporary folder are used, so a run never reads or writes the real players' files.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Simulator.h"
#include "core/Director.h"
#include "core/KSLog.h"
#include "game/Board.h"

namespace {

// A folder of its own for the per-user files, removed at the end.
class PrivateUserFolder {
public:
    PrivateUserFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-sim-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) {
            path = name.data();
            ::setenv("XDG_DATA_HOME", path.c_str(), 1);
        }
    }
    ~PrivateUserFolder() {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    PrivateUserFolder(const PrivateUserFolder&) = delete;
    PrivateUserFolder& operator=(const PrivateUserFolder&) = delete;

private:
    std::string path;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillmoor-sim LEVEL_FILE\n";
        return 2;
    }
    std::ios::sync_with_stdio(false);
    static char log_buffer[1 << 16];
    std::setvbuf(stderr, log_buffer, _IOFBF, sizeof log_buffer);
    KSSetLogHook([](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stderr); });

    PrivateUserFolder users;
    const char* render_choice = std::getenv("QUILLMOOR_SIM_RENDER");
    Simulator::prepareDirector(render_choice == nullptr || std::string(render_choice) != "none");

    {
        Simulator simulator(std::cout);
        simulator.start(argv[1]);
        std::fflush(stderr);
        simulator.run(std::cin);
    }
    Director::shutdown();
    std::fflush(stderr);
    KSSetLogHook(nullptr);
    return 0;
}
