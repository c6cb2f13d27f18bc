// The sound sources: each plays the pitch it is asked for and stays within range.
#include "Pluck.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "Dsp.h"
#include "FmTone.h"
#include "Instrument.h"
#include "Mallet.h"
#include "Noise.h"
#include "Oscillator.h"
#include "Voice.h"

namespace sfx {
namespace {

// The fundamental of `x` by normalised autocorrelation, searched between min_hz and max_hz and
// refined between lags by a parabola.
double estimatePitch(const std::vector<float>& x, double min_hz, double max_hz) {
    const int lo = static_cast<int>(SAMPLE_RATE / max_hz), hi = static_cast<int>(SAMPLE_RATE / min_hz) + 1;
    const std::size_t n = x.size() - static_cast<std::size_t>(hi);
    std::vector<double> r(static_cast<std::size_t>(hi + 2), 0.0);
    for (int lag = lo - 1; lag <= hi + 1; ++lag) {
        double s = 0, e0 = 0, e1 = 0;
        for (std::size_t i = 0; i < n - 2; ++i) {
            s += x[i] * x[i + static_cast<std::size_t>(lag)];
            e0 += x[i] * x[i];
            e1 += x[i + static_cast<std::size_t>(lag)] * x[i + static_cast<std::size_t>(lag)];
        }
        r[static_cast<std::size_t>(lag)] = s / std::sqrt(e0 * e1 + 1e-20);
    }
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[static_cast<std::size_t>(lag)] > r[static_cast<std::size_t>(best)])
            best = lag;
    double a = r[static_cast<std::size_t>(best - 1)], b = r[static_cast<std::size_t>(best)],
           c = r[static_cast<std::size_t>(best + 1)];
    double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return SAMPLE_RATE / (best + shift);
}

std::vector<float> take(const std::function<float()>& next, double skip_seconds, double seconds) {
    for (long i = 0; i < secondsToFrames(skip_seconds); ++i)
        next();
    std::vector<float> out(static_cast<std::size_t>(secondsToFrames(seconds)));
    for (float& v : out)
        v = next();
    return out;
}

double cents(double measured, double expected) {
    return 1200.0 * std::log2(measured / expected);
}

class SourcePitch : public ::testing::TestWithParam<double> {};

// The string's loop filter and fractional delay are tuned so the pitch holds across the range.
TEST_P(SourcePitch, PluckIsInTune) {
    const double f = GetParam();
    Pluck pluck(f, PluckParams{2.0, 0.5, 0.2}, 0.8, 7);
    auto x = take([&] { return pluck.next(); }, 0.05, 0.2);
    EXPECT_NEAR(cents(estimatePitch(x, f * 0.8, f * 1.25), f), 0.0, 5.0);
}

TEST_P(SourcePitch, MalletIsInTune) {
    const double f = GetParam();
    Mallet mallet(f, *malletPreset("marimba"), 1.0, 0.6, 0.8);
    auto x = take([&] { return mallet.next(); }, 0.01, 0.2);
    EXPECT_NEAR(cents(estimatePitch(x, f * 0.8, f * 1.25), f), 0.0, 3.0);
}

TEST_P(SourcePitch, OscillatorsAreInTune) {
    const double f = GetParam();
    for (Wave wave : {Wave::sine, Wave::triangle, Wave::saw, Wave::square}) {
        Oscillator osc(wave);
        auto x = take([&] { return osc.next(f); }, 0.0, 0.2);
        EXPECT_NEAR(cents(estimatePitch(x, f * 0.8, f * 1.25), f), 0.0, 2.0)
            << "wave " << static_cast<int>(wave);
    }
}

INSTANTIATE_TEST_SUITE_P(Notes, SourcePitch, ::testing::Values(110.0, 261.63, 440.0, 987.77, 1760.0));

TEST(Oscillator, BandLimitedWavesStayInRange) {
    // The polyBLEP correction may overshoot a little near the edges, never by much; a sweep
    // through the melodic range.
    for (Wave wave : {Wave::saw, Wave::square}) {
        Oscillator osc(wave);
        float peak = 0.0f;
        for (int i = 0; i < SAMPLE_RATE; ++i)
            peak = std::max(peak, std::fabs(osc.next(60.0 + i * 0.05)));
        EXPECT_LT(peak, 1.2f);
        EXPECT_GT(peak, 0.95f);
    }
}

TEST(Oscillator, FastSineMatchesTheLibrary) {
    for (int i = -2000; i <= 2000; ++i) {
        double cycles = i * 0.00123457;
        ASSERT_NEAR(fastSine(cycles), std::sin(TWO_PI * cycles), 2e-6) << cycles;
    }
}

TEST(Mallet, DiesAwayByItsNaturalLength) {
    Mallet mallet(440.0, *malletPreset("glass"), 0.5, 0.6, 1.0);
    const long n = secondsToFrames(mallet.naturalLength());
    float early = 0.0f, late = 0.0f;
    for (long i = 0; i < n; ++i) {
        float v = std::fabs(mallet.next());
        if (i < n / 10)
            early = std::max(early, v);
        if (i > n - SAMPLE_RATE / 100)
            late = std::max(late, v);
    }
    EXPECT_LT(late, early * 0.0015); // −60 dB, with a little room for the partials' phases
}

TEST(Mallet, UnknownPresetIsRefused) {
    EXPECT_FALSE(malletPreset("tuba").has_value());
}

TEST(Pluck, DecaysAsAsked) {
    // Level over the 50 ms after 1 s and after 2 s of a 2-second string: about 30 dB apart.
    Pluck pluck(220.0, PluckParams{2.0, 0.5, 0.2}, 0.8, 3);
    auto rms = [&](double from) {
        auto x = take([&] { return pluck.next(); }, from, 0.05);
        double s = 0;
        for (float v : x)
            s += v * v;
        return std::sqrt(s / static_cast<double>(x.size()));
    };
    double at1 = rms(1.0);
    double at2 = rms(0.95); // 1.0 + 0.05 taken + 0.95 skipped = 2.0
    EXPECT_NEAR(gainToDb(at2 / at1), -30.0, 4.0);
}

TEST(Noise, SameSeedSameNoiseAndBounded) {
    for (NoiseColor color : {NoiseColor::white, NoiseColor::pink, NoiseColor::brown}) {
        Noise a(color, 42), b(color, 42), c(color, 43);
        bool differs = false;
        double mean = 0.0;
        const int n = SAMPLE_RATE;
        for (int i = 0; i < n; ++i) {
            float va = a.next(), vb = b.next(), vc = c.next();
            ASSERT_EQ(va, vb);
            ASSERT_LT(std::fabs(va), 1.5f);
            differs = differs || va != vc;
            mean += va;
        }
        EXPECT_TRUE(differs);
        EXPECT_LT(std::fabs(mean / n), 0.05) << "colour " << static_cast<int>(color);
    }
}

TEST(Voice, RungOutNoteEndsWithoutAStep) {
    // A string whose envelope would hold it for 2 s, but which has rung out (−60 dB) after 0.3 s:
    // the voice stops there, and its very last samples ramp to nothing rather than stop at −60 dB.
    Instrument string;
    string.source = Source::pluck;
    string.pluck.decay = 0.3;
    string.envelope = {0.001, 0.0, 1.0, 2.0, 4.0};
    Note note;
    note.length = 1.0;
    note.pitch = 57;
    note.instrument = &string;
    const long frames = noteFrames(note);
    EXPECT_EQ(frames, secondsToFrames(0.3) + 1);
    Buses buses(static_cast<std::size_t>(SAMPLE_RATE), false, false);
    renderNote(note, 1, buses);
    float loudest = 0.0f, last = 0.0f;
    for (long i = 0; i < frames; ++i)
        loudest = std::max(loudest, std::fabs(buses.dry.at(0, static_cast<std::size_t>(i))));
    for (long i = frames - 4; i < frames; ++i)
        last = std::max(last, std::fabs(buses.dry.at(0, static_cast<std::size_t>(i))));
    EXPECT_LT(last, loudest * 1e-4f);
    EXPECT_EQ(buses.dry.at(0, static_cast<std::size_t>(frames)), 0.0f);
}

TEST(FmTone, RatioOneKeepsThePitch) {
    FmTone tone(FmParams{1.0, 1.5, 0.3, 0.5}, 0.8);
    auto x = take([&] { return tone.next(330.0); }, 0.0, 0.2);
    EXPECT_NEAR(cents(estimatePitch(x, 260, 420), 330.0), 0.0, 3.0);
}

} // namespace
} // namespace sfx
