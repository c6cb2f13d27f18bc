#pragma once
// A small stereo room: eight damped feedback combs in parallel and four allpasses in series per
// side, the right side tuned slightly apart from the left for width.

#include <vector>

namespace sfx {

class AudioBuffer;

struct ReverbParams {
    double size = 0.6;     // 0 … 1: longer tail
    double damping = 0.5;  // 0 … 1: the tail darkens faster
    double width = 1.0;    // 0 = mono tail … 1 = full stereo
    double level = 1.0;    // gain of the wet output
    double predelay = 0.0; // seconds before the tail starts
};

class Reverb {
public:
    explicit Reverb(const ReverbParams& params);
    // Reads the mono send bus `in` and adds the wet signal to `out` (stereo, the same length).
    void process(const AudioBuffer& in, AudioBuffer& out);
    // Seconds until the tail has fallen by 60 dB.
    double tailLength() const;

private:
    struct Comb {
        std::vector<float> line;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> line;
        std::size_t index = 0;
    };
    float runSide(std::vector<Comb>& combs, std::vector<Allpass>& allpasses, float in);

    ReverbParams params_;
    float feedback_, damp_;
    std::vector<Comb> combs_l_, combs_r_;
    std::vector<Allpass> allpasses_l_, allpasses_r_;
};

} // namespace sfx
