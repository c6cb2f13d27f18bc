/*
 * Expands a recipe into a flat list of timed notes. An effect's statements are copied one for one,
 * while music walks the form section by section and lets `addPlay` repeat each pattern over the
 * section's bars. One random generator is shared by the whole form, so adding or reordering plays
 * changes the humanising of those that follow. Notes keep pointers into the recipe's instruments,
 * so the recipe must outlive the score and that vector must not reallocate.
 */
#include "Score.h"

#include <algorithm>
#include <optional>

#include "Recipe.h"
#include "Rng.h"

namespace sfx {

namespace {

// The second modulo keeps negative input in 0 to 11: -1 gives 11, where plain % would give -1.
int wrap12(int v) {
    return ((v % 12) + 12) % 12;
}

// The chord sounding at `beat` beats into a section.
const Chord& chordAt(const Section& s, int meter, double beat) {
    std::size_t bar = static_cast<std::size_t>(beat / meter);
    const std::vector<Chord>& chords = s.chords[bar % s.chords.size()];
    // A bar's chords share it equally. With meter 4 and two chords, beat 6 is bar 1, `within` 0.5,
    // index 1. Bars beyond the chord list start it again.
    double within = (beat - static_cast<double>(bar) * meter) / meter;
    std::size_t index =
        std::min(chords.size() - 1, static_cast<std::size_t>(within * static_cast<double>(chords.size())));
    return chords[index];
}

// The pitches a step sounds under `chord`.
std::vector<int> stepPitches(const Step& step, const Play& play, const Chord* chord) {
    int shift = 12 * step.octaves + play.transpose;
    int root = chord != nullptr ? 12 * (play.octave + 1) + chord->root : 0;
    switch (step.kind) {
    case StepKind::pitch:
        return {step.value + shift};
    case StepKind::hit:
        return {play.hit_pitch + play.transpose};
    case StepKind::tone: {
        // Tone numbers count from 1 and climb an octave past the last interval: tone 5 of a
        // three-note chord is index 4, so interval 1 plus 12.
        int index = step.value - 1;
        int count = static_cast<int>(chord->intervals.size());
        return {root + chord->intervals[static_cast<std::size_t>(index % count)] + 12 * (index / count) +
                shift};
    }
    case StepKind::bass:
        // The bass goes at or below the root, never above: root 0 with bass 7 wraps to 5, five
        // semitones down.
        return {root - wrap12(chord->root - chord->bass) + shift};
    case StepKind::chord: {
        // Close voicing inside the octave above `low`: neighbouring chords share or move by
        // small steps, as a player's hand would.
        int low = play.low >= 0 ? play.low : 12 * (play.octave + 1) + 5;
        std::vector<int> pitches;
        for (int interval : chord->intervals) {
            // With `low` 53, root 0 and intervals 0, 4, 7, the pitches are 60, 64 and 55, sorted
            // to 55, 60, 64.
            int p = low + wrap12(chord->root + interval - low) + shift;
            if (std::find(pitches.begin(), pitches.end(), p) == pitches.end())
                pitches.push_back(p);
        }
        std::sort(pitches.begin(), pitches.end());
        return pitches;
    }
    case StepKind::rest:
    case StepKind::hold:
        break;
    }
    return {};
}

void addPlay(const Recipe& r, const Section& s, const Play& play, double section_beat, Rng& rng,
             Score& score) {
    const Pattern& pattern = r.patterns[static_cast<std::size_t>(play.pattern)];
    const Instrument& instrument = r.instruments[static_cast<std::size_t>(play.instrument)];
    if (pattern.steps.empty())
        return;
    const double beat_seconds = 60.0 / r.tempo;
    const int grid = pattern.grid;
    const long total = static_cast<long>(s.bars) * r.meter * grid;
    const long size = static_cast<long>(pattern.steps.size());

    struct Open {
        long start;
        const Step* step;
    };
    std::optional<Open> open;
    // Emits the open step as notes ending at grid step `end`. The random draws happen once per
    // step, so all pitches of a chord share one time and velocity.
    auto close = [&](long end) {
        if (!open)
            return;
        double beat = static_cast<double>(open->start) / grid;
        const Chord* chord = s.chords.empty() ? nullptr : &chordAt(s, r.meter, beat);
        // Odd grid steps come late by `swing` of a step: grid 2 and swing 0.2 delay them 0.1 beat.
        double swing = (open->start % 2 == 1) ? r.swing / grid : 0.0;
        double time = (section_beat + beat + swing) * beat_seconds + r.humanize_time * rng.bipolar();
        double velocity = open->step->velocity * play.velocity * (1.0 + r.humanize_velocity * rng.bipolar());
        double length = static_cast<double>(end - open->start) / grid * beat_seconds * instrument.legato;
        for (int pitch : stepPitches(*open->step, play, chord)) {
            Note note;
            note.time = std::max(0.0, time);
            note.length = length;
            note.pitch = pitch;
            note.velocity = std::clamp(velocity, 0.0, 1.0);
            note.instrument = &instrument;
            score.notes.push_back(note);
        }
        open.reset();
    };

    for (long k = 0; k < total; ++k) {
        if (k < play.offset)
            continue;
        const Step& step = pattern.steps[static_cast<std::size_t>((k - play.offset) % size)];
        // A hold lets the open note ring on, even across the pattern's repeat; with nothing open
        // it stays silent.
        if (step.kind == StepKind::hold)
            continue;
        close(k);
        if (step.kind != StepKind::rest)
            open = Open{k, &step};
    }
    // Ends whatever is still open at the section's last step, so a written note never reaches into
    // the next section.
    close(total);
}

} // namespace

Score buildScore(const Recipe& recipe) {
    Score score;
    if (recipe.kind == RecipeKind::effect) {
        for (const NoteStatement& n : recipe.notes) {
            Note note;
            note.time = n.time;
            note.length = n.length;
            note.pitch = n.pitch;
            note.velocity = n.velocity;
            note.pan = n.pan;
            note.instrument = &recipe.instruments[static_cast<std::size_t>(n.instrument)];
            score.notes.push_back(note);
        }
        return score;
    }
    // Seeded once per score rather than per section, so a section that returns in the form gets
    // fresh humanising.
    Rng rng(recipe.seed * 7919u + 17u);
    double beat = 0.0;
    for (int index : recipe.form) {
        const Section& s = recipe.sections[static_cast<std::size_t>(index)];
        for (const Play& play : s.plays)
            addPlay(recipe, s, play, beat, rng, score);
        beat += static_cast<double>(s.bars) * recipe.meter;
    }
    score.loop_length = beat * 60.0 / recipe.tempo;
    return score;
}

} // namespace sfx
