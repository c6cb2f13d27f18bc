#include "Master.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "Dsp.h"
#include "Loudness.h"
#include "ParseRecipe.h"
#include "Recipe.h"
#include "RecipeParser.h"
#include "Renderer.h"

namespace sfx {
namespace {

double mean(const AudioBuffer& a, int c) {
    double s = 0.0;
    for (std::size_t i = 0; i < a.frames(); ++i)
        s += a.at(c, i);
    return s / static_cast<double>(a.frames());
}

TEST(Master, EffectMeetsItsTargetsWithoutClicks) {
    // A hot square wave with a DC offset, starting and ending at full level: the worst case.
    struct Case {
        double target;
        const char* gain;
    };
    for (Case c : {Case{-20.0, "0"}, Case{-12.0, "12"}, Case{-30.0, "-30"}}) {
        Recipe r = parse("length 0.6\nloudness " + std::to_string(c.target) +
                         "\ninstrument a\n  source osc square\n  envelope 0 0 1 0\n  gain " + c.gain +
                         "\nnote 0 a A3 0.6\n");
        AudioBuffer mix = renderMix(r);
        for (std::size_t i = 0; i < mix.frames(); ++i)
            mix.at(0, i) += 0.2f;
        MasterReport report;
        LimiterParams limiter;
        AudioBuffer out = master(mix, r, limiter, &report);
        ASSERT_EQ(out.channels(), 1);
        EXPECT_NEAR(momentaryMaxLoudness(out), c.target, 0.15) << c.target;
        EXPECT_NEAR(report.loudness, c.target, 0.15);
        EXPECT_LE(peak(out), dbToGain(limiter.ceiling_db) + 1e-6);
        EXPECT_EQ(out.at(0, out.frames() - 1), 0.0f); // faded to silence at the end …
        EXPECT_LT(std::fabs(out.at(0, 0)), 1e-3);     // … and from silence at the start
        EXPECT_LT(std::fabs(mean(out, 0)), 0.01);     // the offset is gone
    }
}

TEST(Master, MusicStaysALoop) {
    Recipe r = parse("kind music\ntempo 120\nloudness -26\ninstrument a\n  source osc saw\n"
                     "  envelope 0.01 0 1 0.2\n  legato 1\npattern p\n  steps C3 - - E3 - - G3 -\n"
                     "section s\n  bars 2\n  play a p\nform s\n");
    AudioBuffer mix = renderMix(r);
    MasterReport report;
    AudioBuffer out = master(mix, r, LimiterParams{}, &report);
    ASSERT_EQ(out.channels(), 2);
    ASSERT_EQ(out.frames(), mix.frames()); // no fades, no trimming
    EXPECT_NEAR(integratedLoudness(out, true), -26.0, 0.1);
    for (int c = 0; c < 2; ++c) {
        EXPECT_LT(std::fabs(mean(out, c)), 1e-4);
        // The master changes a loop only by one gain and one offset: the seam keeps its shape.
        double g = dbToGain(report.gain_db);
        double seam_in = mix.at(c, 0) - mix.at(c, mix.frames() - 1);
        double seam_out = out.at(c, 0) - out.at(c, out.frames() - 1);
        EXPECT_NEAR(seam_out, seam_in * g, 1e-5);
    }
}

} // namespace
} // namespace sfx
