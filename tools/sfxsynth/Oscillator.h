#pragma once
// Periodic waveforms. Saw and square are band-limited (polyBLEP) so high notes do not alias into
// harsh tones; the triangle's harmonics fall fast enough to go without.

#include <algorithm>
#include <cmath>

#include "Dsp.h"

namespace sfx {

enum class Wave { sine, triangle, saw, square };

class Oscillator {
public:
    // `phase` in cycles (0 … 1): where the wave starts.
    explicit Oscillator(Wave wave, double phase = 0.0) : wave_(wave), phase_(phase) {}

    // The next sample (−1 … 1) at `frequency` Hz; the frequency may change every sample.
    inline float next(double frequency);
    // The next `count` samples at a steady `frequency`, times `gain`, added to `out`.
    void addBlock(double frequency, float gain, float* out, int count);

private:
    Wave wave_;
    double phase_;
};

// The sine of a phase in cycles, through a table with linear interpolation (error below 1e-6):
// the voices draw many sines, and the library call would dominate the render time.
float fastSine(double cycles);

// Correction that rounds off a unit step at phase 0 (t: phase in cycles, dt: cycles per sample).
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

inline float Oscillator::next(double frequency) {
    double dt = std::min(std::fabs(frequency) * (1.0 / SAMPLE_RATE), 0.5);
    double t = phase_;
    double out = 0.0;
    switch (wave_) {
    case Wave::sine:
        out = fastSine(t);
        break;
    case Wave::triangle:
        out = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        break;
    case Wave::saw:
        out = 2.0 * t - 1.0 - polyBlep(t, dt);
        break;
    case Wave::square: {
        double t2 = t < 0.5 ? t + 0.5 : t - 0.5;
        out = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(t2, dt);
        break;
    }
    }
    phase_ += dt; // dt <= 0.5, so one wrap is enough
    if (phase_ >= 1.0)
        phase_ -= 1.0;
    return static_cast<float>(out);
}

} // namespace sfx
