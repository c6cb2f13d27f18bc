#pragma once
// Two-operator frequency modulation: a sine whose phase is pushed by a second sine. With a ratio of
// 1 and a falling index it gives a round electric-piano tone; with odd ratios, soft bells.

namespace sfx {

struct FmParams {
    double ratio = 1.0;      // modulator frequency relative to the note
    double index = 1.5;      // modulation depth at the start of the note
    double index_end = 0.3;  // … and after `index_time`
    double index_time = 0.6; // seconds
};

class FmTone {
public:
    FmTone(const FmParams& params, double velocity);
    // The next sample at `frequency` Hz.
    float next(double frequency);

private:
    FmParams params_;
    double carrier_ = 0.0, modulator_ = 0.0; // phases in cycles
    double index_, falloff_;                 // current extra index and its fall per sample
};

} // namespace sfx
