#include "Loudness.h"

#include <cmath>
#include <gtest/gtest.h>

#include "AudioBuffer.h"
#include "Dsp.h"

namespace sfx {
namespace {

AudioBuffer sine(int channels, double hz, double amplitude, double seconds) {
    AudioBuffer a(channels, static_cast<std::size_t>(secondsToFrames(seconds)));
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < a.frames(); ++i)
            a.at(c, i) =
                static_cast<float>(amplitude * std::sin(TWO_PI * hz * static_cast<double>(i) / SAMPLE_RATE));
    return a;
}

// The reference point of the scale: a full-scale 1 kHz tone in one of two channels reads −3.01;
// in both (or in a mono file, which plays on both), 0.
TEST(Loudness, ReferenceTone) {
    AudioBuffer one_side = sine(2, 1000, 1.0, 2.0);
    for (std::size_t i = 0; i < one_side.frames(); ++i)
        one_side.at(1, i) = 0.0f;
    EXPECT_NEAR(integratedLoudness(one_side, false), -3.01, 0.15);
    EXPECT_NEAR(integratedLoudness(sine(2, 1000, 1.0, 2.0), false), 0.0, 0.15);
    EXPECT_NEAR(integratedLoudness(sine(1, 1000, 1.0, 2.0), false), 0.0, 0.15);
    EXPECT_NEAR(integratedLoudness(sine(1, 1000, 0.5, 2.0), false), -6.02, 0.15);
}

TEST(Loudness, WeightingFavoursPresenceOverBass) {
    // Same level: 40 Hz reads much quieter, 4 kHz a few dB louder than 1 kHz.
    double mid = integratedLoudness(sine(1, 1000, 0.5, 2.0), false);
    EXPECT_LT(integratedLoudness(sine(1, 40, 0.5, 2.0), false), mid - 2.0);
    EXPECT_NEAR(integratedLoudness(sine(1, 4000, 0.5, 2.0), false) - mid, 3.5, 1.0);
}

TEST(Loudness, MomentaryMaxFindsTheLoudestStretchAndCountsShortSoundsQuieter) {
    AudioBuffer a = sine(1, 1000, 0.1, 3.0);
    for (std::size_t i = secondsToFrames(1.0); i < static_cast<std::size_t>(secondsToFrames(1.5)); ++i)
        a.at(0, i) *= 5.0f; // half a second 14 dB louder in the middle
    EXPECT_NEAR(momentaryMaxLoudness(a), gainToDb(0.5), 0.2);
    // 100 ms of tone fills a quarter of the 400 ms window: 6 dB down.
    EXPECT_NEAR(momentaryMaxLoudness(sine(1, 1000, 0.5, 0.1)), gainToDb(0.5) - 6.02, 0.3);
}

TEST(Loudness, PeakAndSilence) {
    AudioBuffer a(2, 100);
    EXPECT_EQ(peak(a), 0.0);
    EXPECT_LT(integratedLoudness(a, false), -150.0);
    a.at(1, 50) = -0.75f;
    EXPECT_DOUBLE_EQ(peak(a), 0.75);
}

} // namespace
} // namespace sfx
