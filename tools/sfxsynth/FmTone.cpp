#include "FmTone.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"
#include "Oscillator.h"

namespace sfx {

FmTone::FmTone(const FmParams& params, double velocity) : params_(params) {
    // Softer notes are less bright: the extra index scales with velocity.
    index_ = (params.index - params.index_end) * (0.5 + 0.5 * std::clamp(velocity, 0.0, 1.0));
    // Exponential fall to 1/50 of the extra index over index_time.
    falloff_ = std::pow(0.02, 1.0 / (std::max(params.index_time, 0.001) * SAMPLE_RATE));
}

float FmTone::next(double frequency) {
    double index = params_.index_end + index_;
    index_ *= falloff_;
    double modulation = index * fastSine(modulator_) / TWO_PI; // index in radians, phase in cycles
    float out = fastSine(carrier_ + modulation);
    carrier_ += frequency / SAMPLE_RATE;
    if (carrier_ >= 1.0)
        carrier_ -= std::floor(carrier_);
    modulator_ += frequency * params_.ratio / SAMPLE_RATE;
    if (modulator_ >= 1.0)
        modulator_ -= std::floor(modulator_);
    return out;
}

} // namespace sfx
