/*
 * Takes a mix through channel reduction and DC removal, then sets its gain to reach the recipe's
 * loudness. If the scaled peak stays within the ceiling, gain is enough; otherwise scaling and
 * limiting repeat on fresh copies until the measurement fits or the attempts run out. The recipe's
 * kind steers the stages: music is handled as a ring and measured as a whole, while other kinds
 * are faded and measured by their loudest stretch.
 */
#include "Master.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Dsp.h"
#include "Filter.h"
#include "Loudness.h"
#include "Recipe.h"

namespace sfx {

namespace {

AudioBuffer toChannels(AudioBuffer mix, int channels) {
    if (channels == mix.channels())
        return mix;
    AudioBuffer out(1, mix.frames());
    for (std::size_t i = 0; i < mix.frames(); ++i)
        out.at(0, i) = 0.5f * (mix.at(0, i) + mix.at(1, i));
    return out;
}

void removeDc(AudioBuffer& audio, bool loop) {
    for (int c = 0; c < audio.channels(); ++c) {
        float* d = audio.data(c);
        if (loop) { // subtracting the mean keeps the seam as continuous as it was
            double mean = 0.0;
            for (std::size_t i = 0; i < audio.frames(); ++i)
                mean += d[i];
            mean /= static_cast<double>(std::max<std::size_t>(1, audio.frames()));
            for (std::size_t i = 0; i < audio.frames(); ++i)
                d[i] = static_cast<float>(d[i] - mean);
        } else {
            DcBlocker blocker(5.0);
            for (std::size_t i = 0; i < audio.frames(); ++i)
                d[i] = blocker.process(d[i]);
        }
    }
}

void scale(AudioBuffer& audio, double gain) {
    for (int c = 0; c < audio.channels(); ++c) {
        float* d = audio.data(c);
        for (std::size_t i = 0; i < audio.frames(); ++i)
            d[i] = static_cast<float>(d[i] * gain);
    }
}

// Raised-cosine fades over the first `in` and last `out` seconds.
void fade(AudioBuffer& audio, double in, double out) {
    const long n = static_cast<long>(audio.frames());
    // Clamping to n keeps both loops inside a buffer shorter than its fades; the two may then
    // overlap and their factors multiply. A zero length skips its loop, so nothing divides by
    // zero.
    const long fin = std::min(n, secondsToFrames(in)), fout = std::min(n, secondsToFrames(out));
    for (int c = 0; c < audio.channels(); ++c) {
        float* d = audio.data(c);
        for (long i = 0; i < fin; ++i)
            d[i] = static_cast<float>(d[i] * 0.5 * (1.0 - std::cos(PI * i / fin)));
        for (long i = 0; i < fout; ++i) // the last sample becomes exactly 0
            d[n - 1 - i] = static_cast<float>(d[n - 1 - i] * 0.5 * (1.0 - std::cos(PI * i / fout)));
    }
}

} // namespace

AudioBuffer master(AudioBuffer mix, const Recipe& recipe, const LimiterParams& limiter,
                   MasterReport* report) {
    const bool loop = recipe.kind == RecipeKind::music;
    AudioBuffer clean = toChannels(std::move(mix), recipe.channels);
    removeDc(clean, loop);
    auto measure = [&](const AudioBuffer& a) {
        return loop ? integratedLoudness(a, true) : momentaryMaxLoudness(a);
    };

    // Gain alone moves the loudness by exactly the gain. Limiting takes off a little more, so then
    // measure again and correct, a few times at most, from the unlimited signal each time.
    double measured = measure(clean);
    double gain_db = recipe.loudness - measured;
    const double ceiling = dbToGain(limiter.ceiling_db);
    double lowest = 1.0;
    AudioBuffer out;
    // With a ceiling of -1.5 dB (about 0.841), a peak of 0.5 may rise by 4 dB to 0.79 but not by 6
    // dB to 1.0. A silent mix gets an enormous gain, yet its peak of 0 still passes here and it
    // stays silent.
    if (peak(clean) * dbToGain(gain_db) <= ceiling) {
        out = std::move(clean); // the common case: no copy needed
        scale(out, dbToGain(gain_db));
        if (!loop)
            fade(out, recipe.fade_in, recipe.fade_out);
        // Plain gain puts a loop on its target, but fades can lower an effect's loudness, so that
        // is measured again.
        measured = loop ? recipe.loudness : measure(out);
    } else {
        for (int attempt = 0; attempt < 4; ++attempt) {
            out = clean;
            scale(out, dbToGain(gain_db));
            // Limiting comes before the fades, whose factors never exceed 1, so the ceiling still
            // holds after them.
            lowest = limit(out, limiter, loop);
            if (!loop)
                fade(out, recipe.fade_in, recipe.fade_out);
            measured = measure(out);
            double error = recipe.loudness - measured;
            if (std::fabs(error) < 0.1)
                break;
            gain_db += error;
        }
    }
    if (report != nullptr) {
        report->loudness = measured;
        report->peak_db = gainToDb(peak(out));
        report->gain_db = gain_db;
        report->limited_db = gainToDb(lowest);
    }
    return out;
}

} // namespace sfx
