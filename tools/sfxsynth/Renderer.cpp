#include "Renderer.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Echo.h"
#include "Recipe.h"
#include "Reverb.h"
#include "Score.h"

namespace sfx {

namespace {

// Effects start with this much silence: a sound that begins at full tilt on its very first sample
// decodes with a small step at the start (the codec smears its attack a little backwards), which
// the ear hears as a click when the game starts it.
constexpr double EFFECT_LEAD_IN = 0.004;

// Each note's noise has its own seed, fixed by the recipe's seed and the note's place in the
// score, so repeated passes of a loop sound alike.
std::uint64_t noteSeed(const Recipe& recipe, std::size_t index) {
    return recipe.seed * 1000003u + index * 7u + 1u;
}

// Renders `notes`, `shift` frames later than written, into the buses.
void mixNotes(const Recipe& recipe, const std::vector<Note>& notes, long shift, Buses& buses) {
    for (std::size_t i = 0; i < notes.size(); ++i)
        renderNote(notes[i], noteSeed(recipe, i), buses, shift);
}

Buses makeBuses(const Recipe& recipe, std::size_t frames) {
    return Buses(frames, recipe.reverb_on, recipe.echo_on);
}

AudioBuffer applyEffects(const Recipe& recipe, Buses& buses) {
    if (recipe.echo_on)
        Echo(recipe.echo)
            .process(buses.echo, buses.dry, recipe.reverb_on ? &buses.reverb : nullptr,
                     static_cast<float>(recipe.echo_to_reverb));
    if (recipe.reverb_on)
        Reverb(recipe.reverb).process(buses.reverb, buses.dry);
    return std::move(buses.dry);
}

// Seconds after the loop's end until everything has died away.
double tailLength(const Recipe& recipe, const Score& score) {
    double last = score.loop_length;
    for (const Note& note : score.notes)
        last = std::max(last, note.time + static_cast<double>(noteFrames(note)) / SAMPLE_RATE);
    double tail = last - score.loop_length;
    if (recipe.echo_on)
        tail += Echo(recipe.echo).tailLength();
    if (recipe.reverb_on)
        tail += Reverb(recipe.reverb).tailLength();
    return tail + 0.05;
}

} // namespace

AudioBuffer renderMix(const Recipe& recipe) {
    Score score = buildScore(recipe);
    if (recipe.kind == RecipeKind::effect) {
        Buses buses = makeBuses(recipe, static_cast<std::size_t>(secondsToFrames(recipe.length)));
        mixNotes(recipe, score.notes, secondsToFrames(EFFECT_LEAD_IN), buses);
        return applyEffects(recipe, buses);
    }
    const std::size_t loop = static_cast<std::size_t>(secondsToFrames(score.loop_length));
    const std::size_t tail = static_cast<std::size_t>(secondsToFrames(tailLength(recipe, score)));
    Buses buses = makeBuses(recipe, loop + tail);
    mixNotes(recipe, score.notes, 0, buses);
    AudioBuffer mix = applyEffects(recipe, buses);
    // Fold: the tail may be longer than the loop itself, so it wraps as often as it needs.
    for (int c = 0; c < 2; ++c) {
        float* d = mix.data(c);
        for (std::size_t i = loop; i < loop + tail; ++i)
            d[i % loop] += d[i];
    }
    mix.resize(loop);
    return mix;
}

AudioBuffer renderPasses(const Recipe& recipe, int passes) {
    Score score = buildScore(recipe);
    const std::size_t loop = static_cast<std::size_t>(secondsToFrames(score.loop_length));
    Buses buses = makeBuses(recipe, loop * static_cast<std::size_t>(std::max(passes, 1)));
    for (int p = 0; p < passes; ++p)
        mixNotes(recipe, score.notes, static_cast<long>(loop) * p, buses);
    return applyEffects(recipe, buses);
}

} // namespace sfx
