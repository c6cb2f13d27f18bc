#include "Pluck.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Filter.h"

namespace sfx {

Pluck::Pluck(double frequency, const PluckParams& params, double velocity, std::uint64_t seed) {
    frequency = std::clamp(frequency, 20.0, 5000.0);
    double brightness = std::clamp(params.brightness * (0.6 + 0.4 * velocity), 0.0, 1.0);
    double period = SAMPLE_RATE / frequency;

    // The loop filter delays by `tilt_` samples and the allpass by the fractional rest, so the
    // loop as a whole is exactly one period long.
    tilt_ = 0.5 - 0.45 * brightness;
    double whole = std::floor(period - tilt_ - 0.1);
    double fraction = period - tilt_ - whole;
    allpass_c_ = (1.0 - fraction) / (1.0 + fraction);
    line_.assign(static_cast<std::size_t>(std::max(2.0, whole)), 0.0f);

    length_ = std::max(0.05, params.decay);
    loss_ = std::pow(0.001, 1.0 / (frequency * length_));

    // Excitation: noise, low-passed (darker for soft plucks), without its mean, combed by the
    // pluck position (a string plucked at 1/n of its length lacks every n-th harmonic).
    Rng rng(seed);
    OnePole tone;
    tone.setCutoff(frequency * (1.5 + 14.0 * brightness * brightness));
    std::vector<double> burst(line_.size());
    double mean = 0.0;
    for (double& b : burst) {
        b = tone.process(static_cast<float>(rng.bipolar()));
        mean += b;
    }
    mean /= static_cast<double>(burst.size());
    std::size_t offset = static_cast<std::size_t>(std::clamp(params.position, 0.0, 0.5) * burst.size());
    double peak = 1e-9;
    for (std::size_t i = 0; i < burst.size(); ++i) {
        double v = burst[i] - mean;
        if (offset > 0)
            v -= burst[(i + burst.size() - offset) % burst.size()] - mean;
        line_[i] = static_cast<float>(v);
        peak = std::max(peak, std::fabs(v));
    }
    for (float& v : line_)
        v = static_cast<float>(v / peak);
}

float Pluck::next() {
    double out = line_[index_];
    double filtered = (1.0 - tilt_) * out + tilt_ * previous_;
    previous_ = out;
    double shifted = allpass_c_ * filtered + ap_x1_ - allpass_c_ * ap_y1_;
    ap_x1_ = filtered;
    ap_y1_ = shifted;
    line_[index_] = static_cast<float>(shifted * loss_);
    if (++index_ == line_.size())
        index_ = 0;
    return static_cast<float>(out);
}

} // namespace sfx
