#include "Score.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "ParseRecipe.h"
#include "Recipe.h"
#include "RecipeParser.h"

namespace sfx {
namespace {

struct Expected {
    double time, length;
    int pitch;
};

void expectNotes(const Score& score, std::vector<Expected> expected) {
    std::vector<Note> notes = score.notes;
    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.time != b.time ? a.time < b.time : a.pitch < b.pitch;
    });
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_NEAR(notes[i].time, expected[i].time, 1e-9) << "note " << i;
        EXPECT_NEAR(notes[i].length, expected[i].length, 1e-9) << "note " << i;
        EXPECT_EQ(notes[i].pitch, expected[i].pitch) << "note " << i;
    }
}

// One beat per second, eighth-note steps: step k starts at k / 2 seconds.
const std::string HEADER = "kind music\ntempo 60\ninstrument p\n  source osc sine\n  legato 1\n";

TEST(Score, StepsBecomeNotesAgainstTheChord) {
    Recipe r = parse(HEADER + "pattern a\n  steps 1 - 3 . * 0 x C5\n"
                              "section s\n  chords C/E\n  play p a octave 3 pitch D2\nform s\n");
    Score score = buildScore(r);
    EXPECT_DOUBLE_EQ(score.loop_length, 4.0);
    expectNotes(score, {
                           {0.0, 1.0, 48}, // "1 -": the root in octave 3, held two steps
                           {1.0, 0.5, 55}, // "3": the third chord tone (the fifth), cut by the rest
                           {2.0, 0.5, 55}, // "*": C/E voiced close above F3: G3 C4 E4
                           {2.0, 0.5, 60},
                           {2.0, 0.5, 64},
                           {2.5, 0.5, 40}, // "0": the slash bass E, below the root
                           {3.0, 0.5, 38}, // "x": the play's pitch
                           {3.5, 0.5, 72}, // "C5" as written
                       });
}

TEST(Score, PatternsRepeatThroughSectionsAndFollowChordChanges) {
    // Two bars, the second split between Am and G; a two-step pattern fills all 16 steps. The
    // form plays the section twice.
    Recipe r =
        parse(HEADER + "pattern a\n  steps 1 .\n"
                       "section s\n  chords C Am,G\n  play p a octave 4 transpose 12 offset 2\nform s s\n");
    Score score = buildScore(r);
    EXPECT_DOUBLE_EQ(score.loop_length, 16.0);
    ASSERT_EQ(score.notes.size(), 14u); // the offset drops the first note of each pass
    std::vector<Expected> expected;
    for (double pass : {0.0, 8.0}) {
        for (int k = 1; k < 8; ++k) { // a note every beat from beat 1 on
            double beat = k;
            int root = beat < 4 ? 72 : beat < 6 ? 81 : 79; // C5, then A5, then G5 (an octave up)
            expected.push_back({pass + beat, 0.5, root});
        }
    }
    expectNotes(score, expected);
}

TEST(Score, SwingDelaysEveryOtherStep) {
    Recipe r = parse(HEADER +
                     "swing 0.2\npattern a\n  steps C4 C4 C4 C4\nsection s\n  bars 1\n  play p a\nform s\n");
    Score score = buildScore(r);
    std::vector<double> times;
    for (const Note& n : score.notes)
        times.push_back(n.time);
    std::sort(times.begin(), times.end());
    ASSERT_EQ(times.size(), 8u);
    EXPECT_NEAR(times[0], 0.0, 1e-9);
    EXPECT_NEAR(times[1], 0.6, 1e-9); // 0.5 + 0.2 of a half-beat step
    EXPECT_NEAR(times[2], 1.0, 1e-9);
    EXPECT_NEAR(times[3], 1.6, 1e-9);
}

TEST(Score, EffectNotesPassThrough) {
    Recipe r = parse("instrument a\nnote 0.25 a E4 0.5 vel 0.3 pan -0.5\n");
    Score score = buildScore(r);
    ASSERT_EQ(score.notes.size(), 1u);
    EXPECT_DOUBLE_EQ(score.notes[0].time, 0.25);
    EXPECT_DOUBLE_EQ(score.notes[0].pitch, 64.0);
    EXPECT_DOUBLE_EQ(score.notes[0].velocity, 0.3);
    EXPECT_DOUBLE_EQ(score.notes[0].pan, -0.5);
    EXPECT_EQ(score.notes[0].instrument, &r.instruments[0]);
    EXPECT_DOUBLE_EQ(score.loop_length, 0.0);
}

} // namespace
} // namespace sfx
