#pragma once
// A parsed recipe: everything needed to render one sound effect or one music loop. The text
// format is described in docs/sound.md; RecipeParser turns text into this.

#include <cstdint>
#include <string>
#include <vector>

#include "Echo.h"
#include "Instrument.h"
#include "Pitch.h"
#include "Reverb.h"

namespace sfx {

enum class RecipeKind { effect, music };

// A note written out in an effect recipe ("note" and "arp" lines); times in seconds.
struct NoteStatement {
    double time = 0.0, length = 0.1, pitch = 60.0, velocity = 0.8, pan = 0.0;
    int instrument = 0; // index into Recipe::instruments
};

// One step of a pattern.
enum class StepKind {
    rest,  // "."   silence
    hold,  // "-"   the previous step's notes go on
    pitch, // "E5"  a fixed note
    tone,  // "3"   the n-th tone of the current chord counted up from its root
    chord, // "*"   every tone of the current chord, voiced close together
    bass,  // "0"   the chord's bass note
    hit    // "x"   the play's fixed pitch (drums)
};

struct Step {
    StepKind kind = StepKind::rest;
    int value = 0;   // MIDI pitch for `pitch`, tone number for `tone`
    int octaves = 0; // octave marks: ' up, , down
    double velocity = 0.75;
};

struct Pattern {
    std::string name;
    int grid = 2; // steps per beat
    std::vector<Step> steps;
};

// An instrument playing a pattern, repeated through a section.
struct Play {
    int instrument = 0;
    int pattern = 0;
    int octave = 4;        // where chord tones sit: the chord's root in this octave
    int transpose = 0;     // semitones added to every note
    double velocity = 1.0; // scales every step's velocity
    int hit_pitch = 60;    // the pitch of "x" steps
    int low = -1;          // lowest note of "*" chords (default: F in `octave`)
    int offset = 0;        // steps the pattern is shifted later in the section
};

struct Section {
    std::string name;
    int bars = 0;
    std::vector<std::vector<Chord>> chords; // per bar, each bar divided evenly among its chords
    std::vector<Play> plays;
};

struct Recipe {
    RecipeKind kind = RecipeKind::effect;
    int channels = 1;
    double length = 1.0;     // effects: seconds
    double loudness = -20.0; // target, LUFS-like (momentary maximum for effects, whole file for music)
    std::uint64_t seed = 1;
    double fade_in = 0.002, fade_out = 0.02; // effects: seconds

    bool reverb_on = false;
    ReverbParams reverb;
    bool echo_on = false;
    EchoParams echo;
    double echo_to_reverb = 0.0; // how much of the echo also goes into the reverb

    // Music.
    double tempo = 90.0;            // beats per minute
    int meter = 4;                  // beats per bar
    double swing = 0.0;             // 0 … 0.5: every other step is late by this part of a step
    double humanize_time = 0.0;     // seconds of random timing (±)
    double humanize_velocity = 0.0; // random velocity (±)

    std::vector<Instrument> instruments;
    std::vector<NoteStatement> notes;
    std::vector<Pattern> patterns;
    std::vector<Section> sections;
    std::vector<int> form; // indices into sections, in playing order
};

} // namespace sfx
