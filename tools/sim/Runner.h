#pragma once
// The runner's command loop, shared by its two ways of playing (the board on screen frame by frame,
// `Simulator`, and the rules alone, `FastRunner`): one command a line in, one JSON object a line out.
//
//   move X1 Y1 X2 Y2   select the grown ball at (X1, Y1) and send it to (X2, Y2), then play until the
//                      board is idle; a state line with "rejected" (true when the ball could not be
//                      selected or sent; the board is then unchanged)
//   hint               {"hint": [X1, Y1, X2, Y2, VALUE]} or {"hint": null}: the board's best move
//   state              a state line
//   quit               the end (so is the end of the input)
// Anything else prints {"error": "..."}; the program goes on. The board is idle when no ball travels or
// grows, no rocket flies, no line check is pending and no turn is due to pass on a board where nothing
// can move. Replies are flushed whenever the runner is about to wait for more input.

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "rules/BoardRules.h"

class Runner {
public:
    explicit Runner(std::ostream& out) : out(out) {}
    virtual ~Runner() = default;
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // How far apart the games of two neighbouring seeds start in the game's one random sequence.
    static constexpr std::uint32_t kSeedStride = 1000;
    // Puts the game's generator where the level of that seed starts: its first number after `seed` ×
    // kSeedStride numbers have been drawn and dropped (seed 0 is the game as a fresh process plays it).
    static void seedGenerator(std::uint32_t seed);

    // Makes the board, loads the level at that seed and runs it until idle.
    virtual void load(const std::string& level_file, std::uint32_t seed = 0) = 0;
    // Makes a move as `move X1 Y1 X2 Y2` does, without printing; false when it was refused.
    virtual bool play(int x1, int y1, int x2, int y2) = 0;
    // The rules of the board being played.
    virtual BoardRules& rules() = 0;
    virtual bool idle() const = 0;

    // `load`, then prints the first state line.
    void start(const std::string& level_file, std::uint32_t seed = 0);
    // Runs commands until "quit" or the end of the input.
    void run(std::istream& in);
    // Runs one command line; false for "quit".
    bool execute(const std::string& line);

protected:
    // The best move as the hint shows it (and shows it, where there is a screen).
    virtual BoardRules::BestMove hint() = 0;
    void reply(const std::string& json);

private:
    void move(int x1, int y1, int x2, int y2);
    void error(const std::string& message);

    std::ostream& out;
    std::istream* input = nullptr; // while `run` reads it
    std::string line_buffer;
};
