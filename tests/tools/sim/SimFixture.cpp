/*
 * Surrounds each test with a director shut down before and after it, and plays a script by running
 * it to the end, then splitting the collected output into lines. The stream given to play must be
 * the one the runner was built on, since the replies are read back from it.
 */
#include "SimFixture.h"

#include <cstdlib>
#include <sstream>

#include "FastRunner.h"
#include "Simulator.h"
#include "app/Director.h"

void SimTest::SetUp() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Director::shutdown();
    Director::setBaseDataPath(std::string(QM_GAME_ROOT) + "/");
    Simulator::prepareDirector(false);
}

void SimTest::TearDown() {
    Director::shutdown();
}

std::vector<std::string> SimTest::play(Runner& runner, const Game& game, std::ostringstream& out) {
    runner.start(game.level, game.seed);
    std::istringstream in(game.script);
    runner.run(in);
    std::vector<std::string> lines;
    std::istringstream replies(out.str());
    // A final newline adds no empty entry.
    for (std::string line; std::getline(replies, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> SimTest::playFrameByFrame(const Game& game) {
    std::ostringstream out;
    Simulator simulator(out);
    return play(simulator, game, out);
}

std::vector<std::string> SimTest::playFast(const Game& game) {
    std::ostringstream out;
    FastRunner runner(out);
    return play(runner, game, out);
}
