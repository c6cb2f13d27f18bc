/*
 * Feeds recipe texts to the parser and checks both the resulting structure and the wording of its
 * errors. One effect and one piece of music cover the successful path; the music text starts out
 * broken and is repaired step by step, so each stage meets the next error. A table of short faulty
 * texts then pins the line number and message for each kind of mistake. Since the checks compare
 * message beginnings, rewording an error in the parser means changing it here too.
 */
#include "RecipeParser.h"

#include <gtest/gtest.h>
#include <string>

namespace sfx {
namespace {

const char* EFFECT = R"(# a comment line
kind      effect
length    0.5       # seconds
loudness  -22
reverb    size 0.4 level 0.8

instrument bell
  source    mallet bell
  ring      0.9
  envelope  0.001 0 1 0.2
  filter    lowpass 3000 q 0.8 stages 2
  send      reverb 0.3

note 0.1 bell F#5 0.2 vel 0.6
arp  0.2 bell 0.05 0.3 C6 E6 G6
)";

TEST(RecipeParser, ReadsAnEffect) {
    std::string error;
    auto r = parseRecipe(EFFECT, &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->kind, RecipeKind::effect);
    EXPECT_EQ(r->channels, 1);
    EXPECT_DOUBLE_EQ(r->length, 0.5);
    EXPECT_DOUBLE_EQ(r->loudness, -22.0);
    EXPECT_TRUE(r->reverb_on);
    EXPECT_DOUBLE_EQ(r->reverb.size, 0.4);
    ASSERT_EQ(r->instruments.size(), 1u);
    const Instrument& bell = r->instruments[0];
    EXPECT_EQ(bell.source, Source::mallet);
    // The size is compared with the preset itself, so the test holds when the preset gains or
    // loses modes.
    EXPECT_EQ(bell.modes.size(), malletPreset("bell")->size());
    EXPECT_DOUBLE_EQ(bell.envelope.release, 0.2);
    EXPECT_TRUE(bell.filtered);
    EXPECT_EQ(bell.stages, 2);
    EXPECT_DOUBLE_EQ(bell.reverb, 0.3);
    // One from the note line and three from the arp, which is expanded into single notes while
    // parsing.
    ASSERT_EQ(r->notes.size(), 4u);
    // F#5 is 12 * 6 + 6 = 78.
    EXPECT_DOUBLE_EQ(r->notes[0].pitch, 78.0);
    EXPECT_DOUBLE_EQ(r->notes[0].velocity, 0.6);
    // The arp starts at 0.2 and steps by 0.05, so its third note falls at 0.2 + 2 * 0.05.
    EXPECT_DOUBLE_EQ(r->notes[3].time, 0.3); // the arp's third note
    EXPECT_DOUBLE_EQ(r->notes[3].pitch, 91.0);
}

const char* MUSIC = R"(kind music
tempo 120
instrument harp
  source pluck
pattern arp grid 4
  steps 1 3' | . -
  steps * 0 x E5!
section verse
  chords C Am,G
  play harp arp octave 3 vel 0.5
section break
  bars 2
  play harp arp2
form verse verse
)";

TEST(RecipeParser, ReadsMusic) {
    std::string error;
    // "arp2" is not defined: the error names the line.
    EXPECT_FALSE(parseRecipe(MUSIC, &error).has_value());
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("line 13:", 0), 0u) << error;

    std::string fixed = MUSIC;
    fixed.replace(fixed.find("arp2"), 4, "arp");
    fixed.replace(fixed.find("play harp arp\n"), 14, "play harp arp pitch C3\n");
    auto r = parseRecipe(fixed, &error);
    // "break" has no chords but its pattern uses chord tones.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(error.rfind("line 13:", 0), 0u) << error;

    // Two chords stand for two bars, so they can take the place of the bar count.
    fixed.replace(fixed.find("  bars 2\n"), 9, "  chords F G\n");
    r = parseRecipe(fixed, &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_EQ(r->channels, 2);            // music defaults to stereo …
    EXPECT_DOUBLE_EQ(r->loudness, -26.0); // … and to the music loudness
    const Pattern& p = r->patterns[0];
    EXPECT_EQ(p.grid, 4);
    // The two steps lines of four are joined into one pattern.
    ASSERT_EQ(p.steps.size(), 8u); // "|" is only for the eye
    EXPECT_EQ(p.steps[0].kind, StepKind::tone);
    EXPECT_EQ(p.steps[1].value, 3);
    // The apostrophe after the 3 raises the step by one octave.
    EXPECT_EQ(p.steps[1].octaves, 1);
    EXPECT_EQ(p.steps[2].kind, StepKind::rest);
    EXPECT_EQ(p.steps[3].kind, StepKind::hold);
    EXPECT_EQ(p.steps[4].kind, StepKind::chord);
    EXPECT_EQ(p.steps[5].kind, StepKind::bass);
    EXPECT_EQ(p.steps[6].kind, StepKind::hit);
    EXPECT_EQ(p.steps[7].kind, StepKind::pitch);
    // The exclamation mark in "E5!" gives the step full velocity.
    EXPECT_DOUBLE_EQ(p.steps[7].velocity, 1.0);
    ASSERT_EQ(r->sections.size(), 2u);
    // The verse never states its bars; the count comes from its two chord entries, "C" and "Am,G".
    EXPECT_EQ(r->sections[0].bars, 2);
    ASSERT_EQ(r->sections[0].chords[1].size(), 2u); // "Am,G" splits the bar
    EXPECT_EQ(r->sections[0].plays[0].octave, 3);
    // C3 is 12 * 4 = 48.
    EXPECT_EQ(r->sections[1].plays[0].hit_pitch, 48);
    // The form holds indexes into the sections, so playing the verse twice gives 0 twice.
    EXPECT_EQ(r->form, (std::vector<int>{0, 0}));
}

TEST(RecipeParser, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* expected; // the error starts with this
    };
    const Case cases[] = {
        {"kind effect\nvolume 3\n", "line 2: unknown keyword 'volume'"},
        {"length abc\n", "line 1: 'abc' is not a number"},
        {"length 99\n", "line 1: '99' is out of range"},
        {"kind sometimes\n", "line 1: kind is 'effect' or 'music'"},
        {"note 0 bell C5 0.1\n", "line 1: no instrument named 'bell'"},
        {"instrument a\n  source osc wobble\n", "line 2: 'source osc' takes one of"},
        {"instrument a\n  source mallet\n  modes 1 2\n  levels 1\n",
         "line 4: 'levels' needs one value per mode (2)"},
        {"instrument a\n  envelope 0.1 0.2 0.5\n", "line 2: 'envelope' takes 4 value(s)"},
        {"instrument a\nnote 0 a C5 0.1 loud 1\n", "line 2: unknown option 'loud' for 'note'"},
        {"instrument a\nnote 0 a H5 0.1\n", "line 2: 'H5' is not a note name"},
        {"instrument a\ninstrument a\n", "line 2: instrument 'a' is defined twice"},
        {"kind effect\n", "line 2: an effect needs at least one 'note' or 'arp'"},
        {"kind music\nsection s\n  chords C Xm\n", "line 3: 'Xm' is not a chord"},
        {"kind music\nsection s\n  bars 2\n", "line 4: music needs a 'form'"},
        {"kind music\nsection s\n  bars 2\nform s t\n", "line 4: no section named 't'"},
        {"kind music\npattern p\n  steps 1 2 ~\n", "line 3: '~' is not a step"},
        {"kind music\npattern p grid 2.5\n", "line 2: grid is a whole number"},
        {"kind music\nsection s\n  chords - C\n", "line 3: '-' repeats the bar before, but there is none"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseRecipe(c.text, &error).has_value()) << c.text;
        // Only the beginning has to match, so a message may go on, for example with the list of
        // allowed values.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "got: " << error << "\nfor: " << c.text;
    }
}

// The same line holds a # inside a note name and one that starts a comment, and the parser has to
// tell them apart.
TEST(RecipeParser, SharpsAreNotComments) {
    std::string error;
    auto r = parseRecipe("instrument a\nnote 0 a C#5 0.1   # C sharp\n", &error);
    ASSERT_TRUE(r.has_value()) << error;
    EXPECT_DOUBLE_EQ(r->notes[0].pitch, 73.0);
}

TEST(RecipeParser, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(loadRecipe("/nonexistent/x.sound", &error).has_value());
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace sfx
