#pragma once
// Turning a recipe into the list of notes to play: an effect's notes as written; a music piece's
// patterns repeated through its sections, chord tones resolved against each section's chords.

#include <vector>

#include "Voice.h"

namespace sfx {

struct Recipe;

struct Score {
    std::vector<Note> notes;  // in no particular order; each points into the recipe's instruments
    double loop_length = 0.0; // music: seconds of one pass through the form; effects: 0
};

// Deterministic: the humanising draws from the recipe's seed.
Score buildScore(const Recipe& recipe);

} // namespace sfx
