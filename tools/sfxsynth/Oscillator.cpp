/*
 * Provides a table-based sine and an oscillator that mixes its waveform into a caller's buffer.
 * The phase is counted in cycles and kept between blocks, so successive calls join without a jump.
 */
#include "Oscillator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Dsp.h"

namespace sfx {

namespace {

constexpr int TABLE_SIZE = 4096;

// The extra last entry closes the cycle, so interpolating from entry 4095 can read its neighbour
// without wrapping.
const std::array<float, TABLE_SIZE + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, TABLE_SIZE + 1> t{};
        for (int i = 0; i <= TABLE_SIZE; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(TWO_PI * i / TABLE_SIZE));
        return t;
    }();
    return table;
}

// The fractional part of x in [0, 1); cheaper than std::floor on plain x86-64.
inline double fraction(double x) {
    // The cast truncates toward zero, so -0.25 leaves -0.25 and the next line turns it into 0.75.
    // Phase modulation can make the input negative.
    double f = x - static_cast<double>(static_cast<long long>(x));
    return f < 0.0 ? f + 1.0 : f;
}

} // namespace

float fastSine(double cycles) {
    double x = fraction(cycles) * TABLE_SIZE;
    int i = static_cast<int>(x);
    double frac = x - i;
    const auto& t = sineTable();
    return static_cast<float>(t[static_cast<std::size_t>(i)] +
                              frac * (t[static_cast<std::size_t>(i) + 1] - t[static_cast<std::size_t>(i)]));
}

void Oscillator::addBlock(double frequency, float gain, float* out, int count) {
    // Capping the step at half a cycle means one subtraction is enough to wrap the phase.
    const double dt = std::min(std::fabs(frequency) * (1.0 / SAMPLE_RATE), 0.5);
    // One loop per waveform keeps the branch out of the loop.
    auto run = [&](auto shape) {
        double t = phase_;
        for (int i = 0; i < count; ++i) {
            out[i] += gain * static_cast<float>(shape(t));
            t += dt;
            if (t >= 1.0)
                t -= 1.0;
        }
        phase_ = t;
    };
    switch (wave_) {
    case Wave::sine:
        run([](double t) { return fastSine(t); });
        break;
    case Wave::triangle:
        run([](double t) { return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t; });
        break;
    case Wave::saw:
        run([dt](double t) { return 2.0 * t - 1.0 - polyBlep(t, dt); });
        break;
    case Wave::square:
        // The square jumps up at 0 and down at 0.5, so each edge needs its own correction. t2 is
        // the phase measured from the falling edge: 0.6 becomes 0.1.
        run([dt](double t) {
            double t2 = t < 0.5 ? t + 0.5 : t - 0.5;
            return (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(t2, dt);
        });
        break;
    }
}

} // namespace sfx
