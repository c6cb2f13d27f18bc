#pragma once
// Finishing a mix into what is written to disk: the recipe's channel count, no DC offset, the
// loudness target, peaks under the ceiling, and (effects) short fades so nothing clicks.

#include "AudioBuffer.h"
#include "Limiter.h"

namespace sfx {

struct Recipe;

struct MasterReport {
    double loudness = 0.0;   // as measured on the result (see Loudness.h)
    double peak_db = 0.0;    // dBFS
    double gain_db = 0.0;    // gain applied before limiting
    double limited_db = 0.0; // deepest gain reduction of the limiter (0 = untouched)
};

// Music is treated as a loop: its end is continuous with its start, and stays so.
AudioBuffer master(AudioBuffer mix, const Recipe& recipe, const LimiterParams& limiter, MasterReport* report);

} // namespace sfx
