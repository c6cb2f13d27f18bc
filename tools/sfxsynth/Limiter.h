#pragma once
// A look-ahead peak limiter that works on a whole buffer at once: the gain starts to fall before a
// peak arrives, so no sample ever exceeds the ceiling and the gain never jumps (no clicks).

namespace sfx {

class AudioBuffer;

struct LimiterParams {
    double ceiling_db = -1.5; // no output sample is louder than this (dBFS)
    double lookahead = 0.005; // seconds over which the gain ramps down before a peak
    double release = 0.15;    // seconds for the gain to recover by 1 (from 0 back to unity)
};

// Limits `audio` in place. With `loop` the buffer is treated as a ring — its end flows into its
// start — so the gain is continuous across the seam too. Returns the lowest gain applied.
double limit(AudioBuffer& audio, const LimiterParams& params, bool loop);

} // namespace sfx
