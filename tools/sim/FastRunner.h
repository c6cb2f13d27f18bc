#pragma once
// The runner on the rules alone (`quillmoor-sim --fast`, and the bot): the level's rules played on a
// clock of frames of 1/60 s without any display object, reaching the same states after every command
// as the board on screen does in `Simulator` (the same state lines). A ball's growth takes as many
// frames as its sprite file's "grow" animation takes on the board (asked once per ball type).

#include <memory>

#include "Runner.h"
#include "rules/BoardRules.h"
#include "rules/FixedFramePlay.h"

class FastRunner : public Runner {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // The growth frames of each ball type are measured on the ball sprites of the game root (the
    // director must be prepared to read them, `Simulator::prepareDirector`), once per process.
    explicit FastRunner(std::ostream& out);
    // With given growth frames instead (for tests of the runner alone).
    FastRunner(std::ostream& out, FixedFramePlay::GrowFrames grow_frames);

    void load(const std::string& level_file, std::uint32_t seed = 0) override;
    bool play(int x1, int y1, int x2, int y2) override;
    BoardRules& rules() override { return rules_; }
    bool idle() const override { return rules_.idle(); }
    FixedFramePlay& clock() { return play_; }

    // Frames a ball of the type takes to grow on the board at the runner's frame time, from its sprite
    // file (measured on a real ball once per type and process).
    static std::uint32_t measuredGrowFrames(char16_t type);

protected:
    BoardRules::BestMove hint() override { return rules_.findBestTurn(); }

private:
    BoardRules rules_;
    FixedFramePlay play_;
};
