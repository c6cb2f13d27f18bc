// quillmoor-drive SCRIPT: the real game, start-up included, headless on the software device with a
// fixed frame time of 1/60 s, driven by a script of input events. See Driver.h for the commands.

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "Driver.h"
#include "core/Director.h"
#include "qm.h"
#include "render/GraphicsDevice.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quillmoor-drive SCRIPT\n";
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::cerr << "quillmoor-drive: cannot read " << argv[1] << "\n";
        return 2;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("QUILLMOOR_RENDERER", "soft", 1);
    GraphicsDevice::setDefaultPacing(false);
    Director::setFixedFrameTime(1.0f / 60.0f);

    if (!startGame()) {
        finishGame();
        return 1;
    }
    Director::startLoop();
    Director::runIteration(); // the first frame
    Driver driver(std::cout);
    driver.run(script);
    finishGame();
    return 0;
}
