/*
 * Plays the rules on a frame clock, which is given a function for the frames a ball type takes to
 * grow; by default that function grows a real ball frame by frame and remembers the count.
 */
#include "FastRunner.h"

#include <array>

#include "game/Ball.h"
#include "game/Board.h"
#include "rules/LevelFile.h"

FastRunner::FastRunner(std::ostream& out) : FastRunner(out, &FastRunner::measuredGrowFrames) {}

FastRunner::FastRunner(std::ostream& out, FixedFramePlay::GrowFrames grow_frames)
    : Runner(out), play_(rules_, kFrameSeconds, std::move(grow_frames)) {
    rules_.setLogging(false);
}

void FastRunner::load(const std::string& level_file, std::uint32_t seed) {
    seedGenerator(seed);
    rules_.setLevel(LevelFile::read(level_file));
    // The runner's players are new ones, without money.
    play_.start(0);
}

bool FastRunner::play(int x1, int y1, int x2, int y2) {
    return play_.play(x1, y1, x2, y2);
}

std::uint32_t FastRunner::measuredGrowFrames(char16_t type) {
    // A ball whose growing never ends keeps the board from settling, as on the board.
    constexpr std::uint32_t kNever = 0xFFFFFFFFu;
    constexpr std::uint32_t kLongest = 100000;
    static std::array<std::uint32_t, 128> measured{};
    // Zero marks a type not yet measured, which works because a result is at least 1. Types of 128
    // and above are measured anew on each call.
    if (type < measured.size() && measured[type] != 0) {
        return measured[type];
    }
    std::uint32_t frames = kNever;
    if (Ref<Ball> ball = Board::createBallWithType(type)) {
        ball->grow();
        for (std::uint32_t n = 1; n <= kLongest; ++n) {
            ball->frame(kFrameSeconds);
            if (!ball->next()) {
                frames = n;
                break;
            }
        }
    } else {
        // A type that yields no ball counts as one frame.
        frames = 1;
    }
    if (type < measured.size()) {
        measured[type] = frames;
    }
    return frames;
}
