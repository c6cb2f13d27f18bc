#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioBuffer.h"
#include "Dsp.h"
#include "Filter.h"

namespace sfx {

namespace {

// The weighting: a shelf lifting the presence range by 4 dB and a high-pass at 38 Hz.
struct Weighting {
    Biquad shelf = Biquad::highShelf(1681.97, 4.0, 0.7072);
    Biquad highpass = Biquad::highpass(38.14, 0.5003);
    double operator()(float x) { return highpass.process(shelf.process(x)); }
};

// A mono channel counts twice: the game plays it on both speakers.
double channelWeight(const AudioBuffer& audio) {
    return audio.channels() == 1 ? 2.0 : 1.0;
}

// Squared weighted signal summed over the channels, per frame.
std::vector<double> weightedPower(const AudioBuffer& audio) {
    std::vector<double> power(audio.frames(), 0.0);
    for (int c = 0; c < audio.channels(); ++c) {
        Weighting weigh;
        const float* d = audio.data(c);
        for (std::size_t i = 0; i < audio.frames(); ++i) {
            double y = weigh(d[i]);
            power[i] += channelWeight(audio) * y * y;
        }
    }
    return power;
}

// The scale is set so a 1 kHz sine reads as its own level: the weighting's gain there (about
// +0.7 dB) is taken off again.
double toLufs(double mean_square) {
    static const double offset = [] {
        Weighting w;
        double g = w.shelf.gainAt(997.0) * w.highpass.gainAt(997.0);
        return -20.0 * std::log10(g);
    }();
    return offset + 10.0 * std::log10(std::max(mean_square, 1e-20));
}

} // namespace

double integratedLoudness(const AudioBuffer& audio, bool loop) {
    if (audio.empty())
        return toLufs(0.0);
    const std::size_t n = audio.frames();
    const std::size_t prime = loop ? std::min(n, static_cast<std::size_t>(SAMPLE_RATE)) : 0;
    double sum = 0.0;
    for (int c = 0; c < audio.channels(); ++c) {
        Weighting weigh;
        const float* d = audio.data(c);
        for (std::size_t i = n - prime; i < n; ++i) // a loop's end leads into its start
            weigh(d[i]);
        for (std::size_t i = 0; i < n; ++i) {
            double y = weigh(d[i]);
            sum += y * y;
        }
    }
    return toLufs(channelWeight(audio) * sum / static_cast<double>(n));
}

double momentaryMaxLoudness(const AudioBuffer& audio) {
    if (audio.empty())
        return toLufs(0.0);
    std::vector<double> power = weightedPower(audio);
    const std::size_t window = static_cast<std::size_t>(0.4 * SAMPLE_RATE);
    const std::size_t step = static_cast<std::size_t>(0.01 * SAMPLE_RATE);
    // Prefix sums make each window one subtraction.
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (std::size_t i = 0; i < power.size(); ++i)
        prefix[i + 1] = prefix[i] + power[i];
    double best = 0.0;
    for (std::size_t start = 0;; start += step) {
        std::size_t end = std::min(start + window, power.size());
        best = std::max(best, (prefix[end] - prefix[start]) / static_cast<double>(window));
        if (end == power.size())
            break;
    }
    return toLufs(best);
}

double peak(const AudioBuffer& audio) {
    double p = 0.0;
    for (int c = 0; c < audio.channels(); ++c)
        for (std::size_t i = 0; i < audio.frames(); ++i)
            p = std::max(p, static_cast<double>(std::fabs(audio.at(c, i))));
    return p;
}

} // namespace sfx
