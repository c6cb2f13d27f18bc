/*
 * Measures the state-variable filter and the DC blocker by feeding them known signals and checking
 * what comes out. Steady sines give the gain at chosen frequencies, noise under a moving cutoff
 * tests stability, and a tone with an offset tests the DC blocker. The filter changes its buffer
 * in place, while the blocker takes one sample at a time.
 */
#include "Filter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "Dsp.h"
#include "Rng.h"

namespace sfx {
namespace {

// Gain in dB of `filter` for a steady sine of `hz`, fed in blocks as the voices do.
double responseDb(SvFilter filter, double hz) {
    // Half a second of signal: the first half lets the filter settle, the second is measured.
    const int n = SAMPLE_RATE / 2;
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(TWO_PI * hz * i / SAMPLE_RATE));
    // processBlock overwrites its input, so the filter gets a copy and x stays as the reference.
    std::vector<float> y = x;
    for (int at = 0; at < n; at += 16)
        filter.processBlock(y.data() + at, std::min(16, n - at));
    double in = 0.0, out = 0.0;
    for (int i = n / 2; i < n; ++i) { // after the filter has settled
        in += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
        out += y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
    }
    // Both sums are energies, hence 10 and not 20: half the amplitude is a quarter of the energy,
    // about -6 dB.
    return 10.0 * std::log10(out / in);
}

TEST(SvFilter, ResponsesAroundTheCutoff) {
    struct Case {
        FilterType type;
        double q, hz, expected_db, tolerance;
    };
    // 12 dB per octave beyond the cutoff, −3 dB at it (q 0.707), unity at a band-pass's centre.
    const Case cases[] = {
        {FilterType::lowpass, 0.707, 250, 0.0, 0.3},    {FilterType::lowpass, 0.707, 1000, -3.0, 0.3},
        {FilterType::lowpass, 0.707, 4000, -24.0, 1.5}, {FilterType::highpass, 0.707, 4000, 0.0, 0.3},
        {FilterType::highpass, 0.707, 1000, -3.0, 0.3}, {FilterType::highpass, 0.707, 250, -24.0, 1.5},
        {FilterType::bandpass, 2.0, 1000, 0.0, 0.3},    {FilterType::bandpass, 2.0, 4000, -17.5, 1.5},
    };
    // The band-pass figure at 4 kHz follows from q * (4 - 1/4) = 7.5, and -10 * log10(1 + 7.5^2)
    // is about -17.6 dB.
    for (const Case& c : cases)
        EXPECT_NEAR(responseDb(SvFilter(c.type, 1000.0, c.q), c.hz), c.expected_db, c.tolerance)
            << "type " << static_cast<int>(c.type) << " at " << c.hz << " Hz";
}

TEST(SvFilter, StaysStableWhileTheCutoffSweeps) {
    // Resonant, swept wildly every block with loud noise: a direct-form filter would blow up.
    for (FilterType type : {FilterType::lowpass, FilterType::highpass, FilterType::bandpass}) {
        SvFilter f(type, 1000.0, 12.0);
        Rng rng(9);
        float worst = 0.0f;
        for (int block = 0; block < 20000; ++block) {
            // The exponent runs from 0 to 1, so the cutoff moves between 20 and 18000 Hz, passing
            // 600 Hz midway.
            f.setCutoff(20.0 * std::pow(900.0, 0.5 + 0.5 * std::sin(block * 0.37)), 12.0);
            float data[16];
            for (float& v : data)
                v = static_cast<float>(rng.bipolar());
            f.processBlock(data, 16);
            for (float v : data)
                worst = std::max(worst, std::fabs(v));
        }
        EXPECT_TRUE(std::isfinite(worst));
        EXPECT_LT(worst, 60.0f) << "type " << static_cast<int>(type);
    }
}

TEST(DcBlocker, RemovesAConstantAndPassesTone) {
    DcBlocker blocker(5.0);
    double tail_mean = 0.0, tail_power = 0.0;
    const int n = SAMPLE_RATE;
    for (int i = 0; i < n; ++i) {
        float y =
            blocker.process(static_cast<float>(0.5 + 0.25 * std::sin(TWO_PI * 440.0 * i / SAMPLE_RATE)));
        if (i >= n / 2) {
            tail_mean += y;
            tail_power += y * y;
        }
    }
    // Half a second holds 220 whole cycles of 440 Hz, so the sine averages out and only leftover
    // offset remains.
    tail_mean /= n / 2;
    EXPECT_LT(std::fabs(tail_mean), 1e-3);
    EXPECT_NEAR(std::sqrt(tail_power / (n / 2)), 0.25 / std::sqrt(2.0), 0.005);
}

} // namespace
} // namespace sfx
