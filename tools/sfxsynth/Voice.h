#pragma once
// Rendering one note of an instrument into the mix buses.

#include <cstdint>

#include "AudioBuffer.h"

namespace sfx {

struct Instrument;

struct Note {
    double time = 0.0;     // start, seconds
    double length = 0.1;   // how long it is held, seconds
    double pitch = 60.0;   // MIDI note number (60 = C4)
    double velocity = 0.8; // 0 … 1
    double pan = 0.0;      // added to the instrument's pan
    const Instrument* instrument = nullptr;
};

// The buses notes are mixed into: dry (stereo), and the sends of the two effects — the reverb's
// mono (the room hears both sides alike), the echo's stereo. A send bus left empty (its effect is
// off) takes nothing.
struct Buses {
    AudioBuffer dry, reverb, echo;
    Buses(std::size_t frames, bool with_reverb, bool with_echo)
        : dry(2, frames), reverb(with_reverb ? AudioBuffer(1, frames) : AudioBuffer()),
          echo(with_echo ? AudioBuffer(2, frames) : AudioBuffer()) {}
};

// Adds `note` to the buses, `shift` frames later than its time; whatever would fall past their
// end is dropped. `seed` feeds the note's noise so that it, too, is the same on every run.
void renderNote(const Note& note, std::uint64_t seed, Buses& buses, long shift = 0);

// Frames a note lasts from its start until it has died away.
long noteFrames(const Note& note);

// Equal-power pan law: the gains of the left and right channel for pan −1 … 1.
void panGains(double pan, float& left, float& right);

} // namespace sfx
