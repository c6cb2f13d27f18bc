#include "Envelope.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "Dsp.h"

namespace sfx {
namespace {

std::vector<float> run(const EnvelopeShape& shape, double gate) {
    Envelope e(shape, gate);
    std::vector<float> out;
    while (!e.finished() && out.size() < 10u * SAMPLE_RATE)
        out.push_back(e.next());
    for (int i = 0; i < 10; ++i) // a finished envelope stays silent
        out.push_back(e.next());
    return out;
}

struct TimingCase {
    const char* name;
    EnvelopeShape shape;
    double gate;
};

class EnvelopeTiming : public ::testing::TestWithParam<TimingCase> {};

// Every landmark falls on the sample its time names, and the value never jumps.
TEST_P(EnvelopeTiming, ReachesEachLevelOnItsSample) {
    const TimingCase& c = GetParam();
    std::vector<float> v = run(c.shape, c.gate);
    const long a = secondsToFrames(c.shape.attack), d = secondsToFrames(c.shape.decay);
    const long g = secondsToFrames(c.gate), r = secondsToFrames(c.shape.release);

    const double top = d > 0 ? 1.0 : c.shape.sustain; // without a decay the attack rises to the sustain
    EXPECT_FLOAT_EQ(v[0], a > 0 ? 0.0f : static_cast<float>(top));
    if (g > a + d) {
        EXPECT_NEAR(v[static_cast<std::size_t>(a)], top, 1e-6);
        EXPECT_NEAR(v[static_cast<std::size_t>(a + d)], c.shape.sustain, 1e-6);
        EXPECT_NEAR(v[static_cast<std::size_t>(g)], c.shape.sustain, 1e-6); // held until the gate
    }
    // Released: exactly silent release frames after the gate, not before.
    ASSERT_EQ(static_cast<long>(v.size()), g + r + 10);
    EXPECT_EQ(v[static_cast<std::size_t>(g + r)], 0.0f);
    if (r > 0 && v[static_cast<std::size_t>(g)] > 0.0f) {
        EXPECT_GT(v[static_cast<std::size_t>(g + r - 1)], 0.0f);
    }

    // Smooth: no step larger than the steepest segment allows.
    double steepest =
        1.0 / std::max(1L, std::min({a > 0 ? a : 1L << 30, d > 0 ? d : 1L << 30, r > 0 ? r : 1L << 30}));
    double k = c.shape.curve; // a bent segment starts steeper than a straight one, by this much
    double curve_factor = k > 1e-6 ? k / (1.0 - std::exp(-k)) : 1.0;
    for (std::size_t i = 1; i < v.size(); ++i) {
        ASSERT_LE(std::fabs(v[i] - v[i - 1]), steepest * curve_factor + 1e-6) << "at sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, EnvelopeTiming,
                         ::testing::Values(TimingCase{"plain", {0.01, 0.05, 0.6, 0.1, 4.0}, 0.3},
                                           TimingCase{"no_attack", {0.0, 0.05, 0.5, 0.1, 4.0}, 0.2},
                                           TimingCase{"no_decay", {0.02, 0.0, 0.7, 0.05, 4.0}, 0.2},
                                           TimingCase{"percussive", {0.001, 0.2, 0.0, 0.05, 4.0}, 0.5},
                                           TimingCase{"straight", {0.01, 0.05, 0.5, 0.1, 0.0}, 0.2},
                                           TimingCase{"gate_in_attack", {0.1, 0.1, 0.5, 0.05, 4.0}, 0.04},
                                           TimingCase{"gate_in_decay", {0.01, 0.3, 0.2, 0.08, 4.0}, 0.1},
                                           TimingCase{"zero_gate", {0.01, 0.05, 0.5, 0.02, 4.0}, 0.0}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Envelope, ReleaseMidAttackStartsFromTheCurrentLevel) {
    // Attack of 100 ms cut at 40 ms: the release starts at 0.4, not at 1 or the sustain level.
    std::vector<float> v = run({0.1, 0.1, 0.5, 0.05, 4.0}, 0.04);
    const std::size_t gate = static_cast<std::size_t>(secondsToFrames(0.04));
    EXPECT_NEAR(v[gate], 0.4, 1e-3);
    EXPECT_LT(v[gate + 1], v[gate]);
}

TEST(Envelope, LengthMatchesWhatItProduces) {
    Envelope e({0.01, 0.05, 0.6, 0.25, 4.0}, 0.5);
    long produced = 0;
    while (!e.finished()) {
        e.next();
        ++produced;
    }
    EXPECT_EQ(produced, e.lengthInFrames());
}

} // namespace
} // namespace sfx
