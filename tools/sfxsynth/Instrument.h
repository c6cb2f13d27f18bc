#pragma once
// What an instrument of a recipe is: a sound source and how its notes are shaped, filtered,
// placed and sent to the effects. Every field has a usable default, so a recipe names only what
// it changes.

#include <string>
#include <vector>

#include "Envelope.h"
#include "Filter.h"
#include "FmTone.h"
#include "Mallet.h"
#include "Noise.h"
#include "Oscillator.h"
#include "Pluck.h"

namespace sfx {

enum class Source { osc, pluck, mallet, fm, noise };

struct Instrument {
    std::string name;
    Source source = Source::osc;

    // osc: the waveform, extra detuned copies spread across the stereo field, a sine an octave down.
    Wave wave = Wave::sine;
    int unison = 1;
    double detune = 0.0; // cents between the outermost copies
    double spread = 0.0; // 0 … 1: how far the copies are panned apart
    double sub = 0.0;    // level of the sub-octave sine
    // noise (also added as breath to the other sources when `breath` > 0)
    NoiseColor noise = NoiseColor::white;
    double breath = 0.0;
    PluckParams pluck;
    std::vector<Mode> modes;
    double decay = 1.0;    // mallet: seconds of the first partial
    double hardness = 0.6; // mallet
    FmParams fm;

    EnvelopeShape envelope;

    bool filtered = false;
    FilterType filter = FilterType::lowpass;
    double cutoff = 20000.0; // Hz, for a note of C4 (with key tracking)
    double q = 0.707;
    int stages = 1;        // filters in a row: 12 dB per octave each
    double sweep_to = 0.0; // Hz: the cutoff moves to this over sweep_time (0: no sweep)
    double sweep_time = 0.0;
    double keytrack = 0.0; // 0 … 1: how much the cutoff follows the pitch

    double glide = 0.0;      // semitones the note starts away from its pitch …
    double glide_time = 0.0; // … arriving after this many seconds
    double bend = 0.0;       // semitones the pitch moves by over bend_time
    double bend_time = 0.0;
    double vibrato_rate = 5.0;  // Hz
    double vibrato_depth = 0.0; // semitones
    double vibrato_delay = 0.3; // seconds before the vibrato has grown in

    double gain_db = 0.0;
    double velocity_sense = 0.7; // 0: every note equally loud … 1: loudness ∝ velocity
    double pan = 0.0;            // −1 left … 1 right
    double reverb = 0.0;         // send level to the reverb
    double echo = 0.0;           // send level to the echo
    double legato = 0.9;         // part of a pattern step a note is held
};

} // namespace sfx
