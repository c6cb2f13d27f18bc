#pragma once
// The runner on the board on screen, frame by frame (`quillmoor-sim LEVEL_FILE`): the real board in a
// plain scene with no window, its moves made through the scene's pointer input at the cells' centres,
// then frames of 1/60 s until it is idle. Its commands and state lines are the runner's (Runner.h).

#include <cstdint>
#include <string>

#include "Runner.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Board;
class Scene;

class Simulator : public Runner {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    explicit Simulator(std::ostream& out) : Runner(out) {}

    // Why `path` cannot be played: no path, no such file, a folder, not a property list with a
    // dictionary at its root, or a map without cells. Empty when it is a level.
    static std::string levelFileProblem(const std::string& path);

    // Sets the director up as the runner uses it: no window, the renderer on the null device in
    // simulate mode (nothing is drawn), audio muted, a fixed frame time of 1/60 s. Without the renderer
    // the display objects skip their drawing bookkeeping altogether, which makes the frames about
    // twice as fast; the game's rules run the same either way.
    static void prepareDirector(bool with_renderer = true);

    // Makes the scene and the board, loads the level at that seed (`Runner::seedGenerator`) and runs
    // it until idle.
    void load(const std::string& level_file, std::uint32_t seed = 0) override;
    // A person's move: what a person could not do is refused before any input (the board is then
    // unchanged); otherwise the ball is selected and sent through the scene's pointer input and the
    // board runs until idle (at most kMaxSettleSeconds of game time).
    bool play(int x1, int y1, int x2, int y2) override;
    BoardRules& rules() override;
    bool idle() const override;

    Board* board() const { return board_.get(); }

    // Longest stretch of game time one command may run before the board counts as idle anyway.
    static constexpr float kMaxSettleSeconds = 600.0f;

protected:
    BoardRules::BestMove hint() override;

private:
    void settle();
    KSPoint cellCentre(int x, int y) const;

    Ref<Scene> scene_;
    Ref<Board> board_;
};
