/*
 * Adds a synthetic room tail to a mix by passing a mono signal through two separate filter banks,
 * one per output side. The constructor sizes the delay lines and turns the user's 0 to 1 settings
 * into loop coefficients. For each frame, `process` delays the input, runs both sides through
 * `runSide`, blends the results by width and adds them to the output. The delay lines live in the
 * object and carry over between calls, so an unrelated signal needs a fresh instance.
 */
#include "Reverb.h"

#include <algorithm>
#include <cmath>

#include "AudioBuffer.h"
#include "Dsp.h"

namespace sfx {

namespace {

// Mutually prime delay lengths (samples at 44.1 kHz) so the echoes never line up into a pitch.
constexpr int COMB_TUNING[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_TUNING[] = {556, 441, 341, 225};
constexpr int STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;
constexpr float WET_GAIN = 3.0f;

} // namespace

// Size maps to a feedback of 0.7 to 0.98. Staying below 1 makes the tail decay and keeps the
// logarithm in `tailLength` away from zero.
Reverb::Reverb(const ReverbParams& params)
    : params_(params), feedback_(static_cast<float>(0.7 + 0.28 * std::clamp(params.size, 0.0, 1.0))),
      damp_(static_cast<float>(0.4 * std::clamp(params.damping, 0.0, 1.0))) {
    for (int t : COMB_TUNING) {
        combs_l_.push_back({std::vector<float>(static_cast<std::size_t>(t), 0.0f)});
        combs_r_.push_back({std::vector<float>(static_cast<std::size_t>(t + STEREO_SPREAD), 0.0f)});
    }
    for (int t : ALLPASS_TUNING) {
        allpasses_l_.push_back({std::vector<float>(static_cast<std::size_t>(t), 0.0f)});
        allpasses_r_.push_back({std::vector<float>(static_cast<std::size_t>(t + STEREO_SPREAD), 0.0f)});
    }
}

double Reverb::tailLength() const {
    // Each pass through the longest comb loses feedback_; count passes to −60 dB.
    double passes = std::log(0.001) / std::log(static_cast<double>(feedback_));
    // The index 7 relies on the longest comb standing last in COMB_TUNING. At size 0.6 the
    // feedback is 0.868, about 48.8 passes of 1640 samples, or roughly 1.8 s.
    return params_.predelay + passes * (COMB_TUNING[7] + STEREO_SPREAD) / static_cast<double>(SAMPLE_RATE);
}

float Reverb::runSide(std::vector<Comb>& combs, std::vector<Allpass>& allpasses, float in) {
    float out = 0.0f;
    for (Comb& c : combs) {
        float y = c.line[c.index];
        // A one-pole low-pass inside the loop: highs lose more on every pass, while the lowest
        // frequencies fall by the feedback alone.
        c.store = y * (1.0f - damp_) + c.store * damp_;
        c.line[c.index] = in + c.store * feedback_;
        if (++c.index == c.line.size())
            c.index = 0;
        out += y;
    }
    for (Allpass& a : allpasses) {
        float buffered = a.line[a.index];
        a.line[a.index] = out + buffered * 0.5f;
        out = buffered - out;
        if (++a.index == a.line.size())
            a.index = 0;
    }
    return out;
}

void Reverb::process(const AudioBuffer& in, AudioBuffer& out) {
    long predelay = secondsToFrames(std::max(0.0, params_.predelay));
    float width = static_cast<float>(std::clamp(params_.width, 0.0, 1.0));
    // Width 1 gives wet1 = 3 × level and wet2 = 0; width 0 gives 1.5 × level for both, making the
    // sides identical. Their sum stays the same.
    float wet1 = WET_GAIN * static_cast<float>(params_.level) * (width / 2.0f + 0.5f);
    float wet2 = WET_GAIN * static_cast<float>(params_.level) * ((1.0f - width) / 2.0f);
    long n = static_cast<long>(in.frames());
    for (long i = 0; i < n; ++i) {
        long j = i - predelay;
        float mono = j >= 0 ? in.at(0, static_cast<std::size_t>(j)) * INPUT_GAIN : 0.0f;
        float l = runSide(combs_l_, allpasses_l_, mono);
        float r = runSide(combs_r_, allpasses_r_, mono);
        out.at(0, static_cast<std::size_t>(i)) += l * wet1 + r * wet2;
        out.at(1, static_cast<std::size_t>(i)) += r * wet1 + l * wet2;
    }
}

} // namespace sfx
