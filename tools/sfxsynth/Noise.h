#pragma once
// Noise sources drawn from the deterministic generator: white (flat), pink (−3 dB per octave, soft
// like wind or breath) and brown (−6 dB per octave, a low rumble).

#include <cstdint>

#include "Rng.h"

namespace sfx {

enum class NoiseColor { white, pink, brown };

class Noise {
public:
    Noise(NoiseColor color, std::uint64_t seed) : color_(color), rng_(seed) {}
    // The next sample, roughly within −1 … 1.
    float next();

private:
    NoiseColor color_;
    Rng rng_;
    double b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0; // pink filter state
    double brown_ = 0;
};

} // namespace sfx
