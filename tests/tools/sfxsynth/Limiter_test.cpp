#include "Limiter.h"

#include <cmath>
#include <gtest/gtest.h>

#include "AudioBuffer.h"
#include "Dsp.h"
#include "Loudness.h"
#include "Rng.h"

namespace sfx {
namespace {

// Half-scale stereo DC with one loud frame: the gain the limiter applies is out / 0.5 everywhere.
AudioBuffer levelWithSpike(std::size_t frames, std::size_t spike_at, float spike) {
    AudioBuffer a(2, frames);
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            a.at(c, i) = 0.5f;
    a.at(1, spike_at) = spike;
    return a;
}

TEST(Limiter, NothingExceedsTheCeiling) {
    Rng rng(5);
    AudioBuffer a(2, static_cast<std::size_t>(SAMPLE_RATE));
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a.frames(); ++i) {
            double v = 0.4 * rng.bipolar() + 0.8 * std::sin(i * 0.01);
            if (rng.uniform() < 0.001)
                v *= 8.0; // sparse spikes far over full scale
            a.at(c, i) = static_cast<float>(v);
        }
    for (bool loop : {false, true}) {
        AudioBuffer b = a;
        LimiterParams p;
        p.ceiling_db = -1.5;
        double lowest = limit(b, p, loop);
        EXPECT_LE(peak(b), dbToGain(-1.5) + 1e-6) << "loop " << loop;
        EXPECT_LT(lowest, 0.2);
    }
}

TEST(Limiter, QuietSignalIsUntouched) {
    AudioBuffer a = levelWithSpike(4000, 2000, 0.7f);
    AudioBuffer b = a;
    EXPECT_EQ(limit(b, LimiterParams{}, false), 1.0);
    for (std::size_t i = 0; i < a.frames(); ++i)
        ASSERT_EQ(a.at(1, i), b.at(1, i));
}

TEST(Limiter, GainRampsDownBeforeThePeakAndBackWithoutSteps) {
    LimiterParams p; // 5 ms look-ahead, 150 ms release
    const std::size_t spike = 10000;
    AudioBuffer a = levelWithSpike(30000, spike, 2.0f);
    limit(a, p, false);
    const double ceiling = dbToGain(p.ceiling_db);
    const long window = secondsToFrames(p.lookahead);
    auto gain = [&](std::size_t i) { return a.at(0, i) / 0.5; };

    EXPECT_LE(a.at(1, spike), ceiling + 1e-6);
    EXPECT_DOUBLE_EQ(gain(spike - static_cast<std::size_t>(window) - 1), 1.0); // untouched before the ramp
    EXPECT_LT(gain(spike - static_cast<std::size_t>(window) / 2), 0.9);        // already falling ahead of it
    const double deepest = ceiling / 2.0;
    for (std::size_t i = 1; i < a.frames(); ++i)
        ASSERT_LE(std::fabs(gain(i) - gain(i - 1)), (1.0 - deepest) / window + 1e-6) << "step at " << i;
    EXPECT_GT(gain(spike + static_cast<std::size_t>(secondsToFrames(p.release))), 0.95); // recovered
}

TEST(Limiter, LoopSeesAcrossItsSeam) {
    // A peak just after the start: played as a loop, the gain must already fall at the end.
    LimiterParams p;
    for (bool loop : {false, true}) {
        AudioBuffer a = levelWithSpike(20000, 3, 2.0f);
        limit(a, p, loop);
        double at_end = a.at(0, a.frames() - 1) / 0.5, at_start = a.at(0, 0) / 0.5;
        if (loop) {
            EXPECT_LT(at_end, 0.9);
            EXPECT_NEAR(at_end, at_start, 1.0 / secondsToFrames(p.lookahead));
        } else {
            EXPECT_DOUBLE_EQ(at_end, 1.0);
        }
        EXPECT_LE(a.at(1, 3), dbToGain(p.ceiling_db) + 1e-6);
    }
}

} // namespace
} // namespace sfx
