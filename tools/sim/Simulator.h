#pragma once
// The board headless, driven by text commands: one command a line in, one JSON object a line out.
//
//   move X1 Y1 X2 Y2   select the grown ball at (X1, Y1) and send it to (X2, Y2) through the scene's
//                      pointer input, then run frames of 1/60 s until the board is idle; a state line
//                      with "rejected" (true when the ball could not be selected or sent; the board is
//                      then unchanged)
//   hint               {"hint": [X1, Y1, X2, Y2, VALUE]} or {"hint": null}: the board's best move
//   state              a state line
//   quit               the end (so is the end of the input)
// Anything else prints {"error": "..."}; the program goes on. The board is idle when no ball has an
// action running or queued, no ball is growing, no rocket flies and no line check is pending.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Board;
class Scene;

class Simulator {
public:
    // Longest stretch of game time one command may run before the board counts as idle anyway.
    static constexpr float kMaxSettleSeconds = 600.0f;
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit Simulator(std::ostream& out) : out(out) {}

    // Why `path` cannot be played: no path, no such file, a folder, not a property list with a
    // dictionary at its root, or a map without cells. Empty when it is a level.
    static std::string levelFileProblem(const std::string& path);

    // Sets the director up as the runner uses it: no window, the renderer on the null device in
    // simulate mode (nothing is drawn), audio muted, a fixed frame time of 1/60 s. Without the renderer
    // the display objects skip their drawing bookkeeping altogether, which makes the frames about
    // twice as fast; the game's rules run the same either way.
    static void prepareDirector(bool with_renderer = true);

    // How far apart the games of two neighbouring seeds start in the game's one random sequence.
    static constexpr std::uint32_t kSeedStride = 1000;

    // Makes the scene and the board, loads the level and runs it until idle. The level starts from
    // the generator's first number after `seed` × kSeedStride numbers have been drawn and dropped, so
    // seed 0 is the game as a fresh process plays it and every seed plays a game of its own.
    void load(const std::string& level_file, std::uint32_t seed = 0);
    // `load`, then prints the first state line.
    void start(const std::string& level_file, std::uint32_t seed = 0);
    // Makes a move as `move X1 Y1 X2 Y2` does, without printing; false when it was refused.
    bool play(int x1, int y1, int x2, int y2);
    // Runs commands until "quit" or the end of the input.
    void run(std::istream& in);
    // Runs one command line; false for "quit".
    bool execute(const std::string& line);

    Board* board() const { return board_.get(); }
    bool idle() const;

private:
    void settle();
    void move(int x1, int y1, int x2, int y2);
    void hint();
    std::string stateLine() const;
    void reply(const std::string& json);
    void error(const std::string& message);
    KSPoint cellCentre(int x, int y) const;

    std::ostream& out;
    Ref<Scene> scene_;
    Ref<Board> board_;
};
