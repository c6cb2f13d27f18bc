#pragma once
// Mixing a recipe's notes through its echo and reverb into one stereo buffer (before mastering).

#include "AudioBuffer.h"

namespace sfx {

struct Recipe;

// An effect: `length` seconds, its notes 4 ms later than written (a quiet lead-in so nothing clicks
// when it starts). Music: exactly one pass through the form; whatever rings on past
// its end (releases, echoes, the reverb's tail) is rendered too and added onto the start, so that
// when the buffer repeats, the end flows into the start as it would in a longer performance.
AudioBuffer renderMix(const Recipe& recipe);

// Music only: `passes` passes of the form one after another, nothing folded, cut at the end.
// Pass two onwards sound exactly as the folded loop does; this exists to show that it does.
AudioBuffer renderPasses(const Recipe& recipe, int passes);

} // namespace sfx
