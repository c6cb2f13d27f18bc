#pragma once
// The runner in process, as quillmoor-sim runs it: the director prepared without a window or a renderer,
// the fixture game root (tests/game/root: small sprite files with the real timings) and a private
// per-user folder. Games are command scripts ("move X1 Y1 X2 Y2", "hint", "state"), played on a runner
// of either kind, whose replies are kept line by line.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runner.h"
#include "support/TestSupport.h"

// A game to play: a level file, a seed and a script of commands, one a line.
struct Game {
    std::string level;
    std::uint32_t seed = 0;
    std::string script;
};

class SimTest : public ::testing::Test {
public:
    // The replies of a runner to a game: the first state line, then one line a command.
    static std::vector<std::string> play(Runner& runner, const Game& game, std::ostringstream& out);
    // The replies of the board on screen, frame by frame.
    static std::vector<std::string> playFrameByFrame(const Game& game);
    // The replies of the rules alone.
    static std::vector<std::string> playFast(const Game& game);

protected:
    void SetUp() override;
    void TearDown() override;

    UserFolderScope users;
};

// A generator of the test's own, so that choosing moves draws nothing from the game's.
class TestRandom {
public:
    explicit TestRandom(std::uint32_t seed) : state(seed) {}
    std::uint32_t below(std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }

private:
    std::uint32_t state;
};
