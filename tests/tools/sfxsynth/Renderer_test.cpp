#include "Renderer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

#include "Dsp.h"
#include "ParseRecipe.h"
#include "Recipe.h"
#include "RecipeParser.h"

namespace sfx {
namespace {

// A short loop that rings well past its end: long plucks and pads, a breathy lead with vibrato,
// noise, echo and reverb, humanised timing.
const std::string LOOP = R"(kind music
tempo 150
seed 3
humanize 0.01 0.1
reverb size 0.8 level 1
echo time 0.3 feedback 0.5 level 0.8 reverb 0.5
instrument harp
  source pluck
  ring 3
  envelope 0.001 0 1 2
  legato 3
  send reverb 0.4 echo 0.3
instrument pad
  source osc saw
  unison 3
  detune 12
  spread 0.8
  filter lowpass 900 q 0.7
  envelope 0.3 0.5 0.7 1.5
  send reverb 0.4
instrument lead
  source fm
  breath 0.05 pink
  vibrato 5 0.2 delay 0.1
  envelope 0.05 0.1 0.8 0.4
  send echo 0.5
instrument shaker
  source noise white
  filter highpass 5000
  envelope 0.002 0.05 0 0.02
pattern arp
  steps 1 2 3 2'
pattern hold
  steps * - - - - - - -
pattern tune
  steps E5 - G5 - C6 - - -
pattern shake
  steps . x . x
section a
  chords C Am F G
  play harp arp octave 3
  play pad hold octave 3
  play lead tune
  play shaker shake
form a
)";

TEST(Renderer, SameRecipeSameSamples) {
    Recipe r = parse(LOOP);
    AudioBuffer a = renderMix(r), b = renderMix(r);
    ASSERT_EQ(a.frames(), b.frames());
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < a.frames(); ++i)
            ASSERT_EQ(a.at(c, i), b.at(c, i)) << "channel " << c << " frame " << i;

    r.seed = 4; // another seed: other noise and humanising
    AudioBuffer d = renderMix(r);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.frames(); ++i)
        differing += a.at(0, i) != d.at(0, i);
    EXPECT_GT(differing, a.frames() / 2);
}

// The folded loop must sound exactly like the second pass of a performance that plays the form
// twice: then repeating it has no seam.
TEST(Renderer, FoldedLoopEqualsASecondPass) {
    Recipe r = parse(LOOP);
    AudioBuffer loop = renderMix(r);
    AudioBuffer twice = renderPasses(r, 2);
    const std::size_t n = loop.frames();
    EXPECT_EQ(n, static_cast<std::size_t>(secondsToFrames(4 * 4 * 60.0 / 150)));
    ASSERT_EQ(twice.frames(), 2 * n);
    double worst = 0.0, level = 0.0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < n; ++i) {
            worst = std::max(worst, static_cast<double>(std::fabs(loop.at(c, i) - twice.at(c, n + i))));
            level = std::max(level, static_cast<double>(std::fabs(loop.at(c, i))));
        }
    EXPECT_LT(worst, level * 1e-4);

    // And the first pass of that performance lacks what rang over from before: the fold matters.
    double start_gap = 0.0;
    for (std::size_t i = 0; i < n / 8; ++i)
        start_gap = std::max(start_gap, static_cast<double>(std::fabs(loop.at(0, i) - twice.at(0, i))));
    EXPECT_GT(start_gap, level * 0.05);
}

TEST(Renderer, LoopSeamIsNoJump) {
    AudioBuffer loop = renderMix(parse(LOOP));
    const std::size_t n = loop.frames();
    for (int c = 0; c < 2; ++c) {
        double largest_step = 0.0;
        for (std::size_t i = 1; i < n; ++i)
            largest_step =
                std::max(largest_step, static_cast<double>(std::fabs(loop.at(c, i) - loop.at(c, i - 1))));
        EXPECT_LE(std::fabs(loop.at(c, 0) - loop.at(c, n - 1)), largest_step * 0.5) << "channel " << c;
    }
}

TEST(Renderer, EffectHasItsLengthAndSoundsWhereItsNotesAre) {
    Recipe r = parse("length 0.5\ninstrument a\n  source osc sine\n  envelope 0 0 1 0\nnote 0.25 a A4 0.1\n");
    AudioBuffer a = renderMix(r);
    EXPECT_EQ(a.frames(), static_cast<std::size_t>(secondsToFrames(0.5)));
    auto energy = [&](double from, double to) {
        double e = 0.0;
        for (long i = secondsToFrames(from); i < secondsToFrames(to); ++i)
            e += a.at(0, static_cast<std::size_t>(i)) * a.at(0, static_cast<std::size_t>(i));
        return e;
    };
    // Effects begin after a 4 ms lead-in: the note sounds from 0.254 s to 0.354 s.
    EXPECT_EQ(energy(0.0, 0.2539), 0.0);
    EXPECT_GT(energy(0.255, 0.353), 100.0);
    EXPECT_EQ(energy(0.3545, 0.5), 0.0);
}

} // namespace
} // namespace sfx
