#include "Mallet.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"

namespace sfx {

std::optional<std::vector<Mode>> malletPreset(const std::string& name) {
    // Ratios of idealised bars, plates and bells; levels and decays shaped by ear for softness.
    if (name == "marimba") // a wooden bar tuned so its overtones fall on 4 and 10 times the note
        return std::vector<Mode>{{1.0, 1.0, 1.0}, {3.99, 0.30, 0.45}, {9.9, 0.10, 0.15}};
    if (name == "wood") // an untuned block: short, hollow
        return std::vector<Mode>{{1.0, 1.0, 1.0}, {2.57, 0.5, 0.6}, {4.9, 0.25, 0.35}, {7.3, 0.1, 0.2}};
    if (name == "glass") // a free bar or a glass rod: clear, ringing
        return std::vector<Mode>{
            {1.0, 1.0, 1.0}, {2.756, 0.35, 0.6}, {5.404, 0.15, 0.35}, {8.933, 0.06, 0.2}};
    if (name == "bell") // a small hand bell: hum, fundamental, minor third, fifth, octave
        return std::vector<Mode>{{0.5, 0.35, 1.4}, {1.0, 1.0, 1.0},   {1.19, 0.35, 0.8}, {1.5, 0.25, 0.7},
                                 {2.0, 0.4, 0.6},  {2.52, 0.15, 0.4}, {3.01, 0.1, 0.3}};
    if (name == "kalimba") // a plucked metal tine
        return std::vector<Mode>{{1.0, 1.0, 1.0}, {5.9, 0.18, 0.2}, {14.3, 0.05, 0.08}};
    if (name == "vibes") // a tuned metal bar: the overtone sits two octaves up
        return std::vector<Mode>{{1.0, 1.0, 1.0}, {4.0, 0.25, 0.4}, {10.0, 0.05, 0.15}};
    return std::nullopt;
}

Mallet::Mallet(double frequency, const std::vector<Mode>& modes, double decay, double hardness,
               double velocity) {
    double brightness = std::clamp(hardness, 0.0, 1.0) * (0.5 + 0.5 * std::clamp(velocity, 0.0, 1.0));
    brightness = std::max(brightness, 0.02);
    for (const Mode& m : modes) {
        double f = frequency * m.ratio;
        if (f >= 0.45 * SAMPLE_RATE || f <= 0.0)
            continue;
        double t60 = std::max(0.005, decay * m.decay);
        double amplitude = m.level * std::pow(brightness, std::log2(std::max(m.ratio, 1.0)));
        double r = std::pow(0.001, 1.0 / (t60 * SAMPLE_RATE));
        double w = TWO_PI * f / SAMPLE_RATE;
        // y[n] = A·rⁿ·sin(w·n): starts at zero, so the strike needs no click.
        partials_.push_back({2.0 * r * std::cos(w), r * r, amplitude * r * std::sin(w), 0.0});
        length_ = std::max(length_, t60);
    }
}

float Mallet::next() {
    double sum = 0.0;
    for (Resonator& p : partials_) {
        // Output y[n] now; y1 holds y[n+1] after the step.
        sum += p.y2;
        double y = p.c * p.y1 - p.r2 * p.y2;
        p.y2 = p.y1;
        p.y1 = y;
    }
    return static_cast<float>(sum);
}

} // namespace sfx
