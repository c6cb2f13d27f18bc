#include "Noise.h"

namespace sfx {

float Noise::next() {
    double white = rng_.bipolar();
    switch (color_) {
    case NoiseColor::white:
        return static_cast<float>(white);
    case NoiseColor::pink: {
        // A sum of first-order low-passes whose slopes add up to −3 dB per octave.
        b0_ = 0.99886 * b0_ + white * 0.0555179;
        b1_ = 0.99332 * b1_ + white * 0.0750759;
        b2_ = 0.96900 * b2_ + white * 0.1538520;
        b3_ = 0.86650 * b3_ + white * 0.3104856;
        b4_ = 0.55000 * b4_ + white * 0.5329522;
        b5_ = -0.7616 * b5_ - white * 0.0168980;
        double pink = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + white * 0.5362;
        b6_ = white * 0.115926;
        return static_cast<float>(pink * 0.2);
    }
    case NoiseColor::brown:
        brown_ = (brown_ + 0.02 * white) / 1.02; // leaky, so it never drifts away
        return static_cast<float>(brown_ * 3.5);
    }
    return 0.0f;
}

} // namespace sfx
