// quillmoor-drive SCRIPT: the real game, start-up included, headless on the software device with a
// fixed frame time of 1/60 s, driven by a script of input events ("-" reads the script from standard
// input, so that a program can choose each command from the answers). See Driver.h for the commands.
// Exit status: 0 when every command was carried out, 1 when any failed or the game could not start
// (no game root among the places src/GameRoot.h lists), 2 for a script that cannot be read.
//
// With QUILLMOOR_DRIVE_PACED=1 the game runs on the window and device that the environment chooses
// (SDL_VIDEODRIVER, QUILLMOOR_RENDERER) and its frames are paced to 60 a second as in play, so that a
// script can leave it alone for a while and its processor time be measured (bench/idle_level.sh).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Driver.h"
#include "GameRoot.h"
#include "app/Director.h"
#include "qm.h"
#include "render/GraphicsDevice.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillmoor-drive SCRIPT\n";
        return 2;
    }
    const std::string name = argv[1];
    std::ifstream file;
    if (name != "-") {
        std::error_code ignored;
        if (std::filesystem::is_directory(name, ignored)) {
            std::cerr << "quillmoor-drive: " << name << " is a folder, not a script\n";
            return 2;
        }
        file.open(name);
        if (!file) {
            std::cerr << "quillmoor-drive: cannot read " << name << "\n";
            return 2;
        }
    }
    std::istream& script = name == "-" ? std::cin : file;
    // Screenshots named relative to where the driver was started land there; the game itself runs in
    // its game root (QM_INSTALLED_ROOT: the installed one, relative to the driver's folder).
    std::error_code no_folder;
    const std::string start_folder = std::filesystem::current_path(no_folder).string();
    if (!enterGameRoot("quillmoor-drive", QM_INSTALLED_ROOT)) {
        return 1;
    }
    const char* paced = std::getenv("QUILLMOOR_DRIVE_PACED");
    if (paced == nullptr || std::string(paced) != "1") {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("QUILLMOOR_RENDERER", "soft", 1);
        GraphicsDevice::setDefaultPacing(false);
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Director::setFixedFrameTime(1.0f / 60.0f);

    if (!startGame()) {
        finishGame();
        return 1;
    }
    Director::startLoop();
    Director::runIteration(); // the first frame
    Driver driver(std::cout, start_folder);
    driver.run(script);
    finishGame();
    return driver.failed() ? 1 : 0;
}
