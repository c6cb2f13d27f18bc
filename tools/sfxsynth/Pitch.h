#pragma once
// Note names and chord symbols as the recipes write them.

#include <optional>
#include <string_view>
#include <vector>

namespace sfx {

// "C4" = 60 (MIDI), "A4" = 69, "F#3", "Bb5", "C-1" = 0. Letter A–G, then optional # or b, then the
// octave number. Nothing for anything else.
std::optional<int> parsePitch(std::string_view name);

struct Chord {
    int root = 0;               // pitch class, 0 = C … 11 = B
    std::vector<int> intervals; // semitones above the root, ascending, the root (0) first
    int bass = 0;               // pitch class of the lowest note (differs from root for "C/E")
};

// "C", "Am", "G7", "Fmaj7", "Dm7", "Esus4", "Cadd9", "Bdim", "Caug", "Am9", "C/E", "F#m7/C#".
std::optional<Chord> parseChord(std::string_view symbol);

} // namespace sfx
