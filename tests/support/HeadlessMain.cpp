// The main of every test program: the tests run headless, with SDL's dummy video and audio drivers,
// whether they are started by ctest, by scripts/test or by hand. A driver named in the environment
// wins (the OpenGL checks run on an Xvfb display with the x11 driver). A game root named in the
// developer's environment is forgotten: each test chooses the data its programs run on.

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("QUILLMOOR_GAME_ROOT");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
