#pragma once
// A plucked string (Karplus–Strong): a burst of filtered noise circulating in a tuned delay line
// that loses a little brightness and level on every pass, like a harp or guitar string.

#include <cstdint>
#include <vector>

#include "Rng.h"

namespace sfx {

struct PluckParams {
    double decay = 2.0;      // seconds for the fundamental to fall by 60 dB
    double brightness = 0.5; // 0 = dull and round … 1 = bright and twangy
    double position = 0.2;   // where the string is plucked, 0 … 0.5 of its length
};

class Pluck {
public:
    // `velocity` 0 … 1 also makes the pluck brighter.
    Pluck(double frequency, const PluckParams& params, double velocity, std::uint64_t seed);

    float next();
    // How long the string rings before it is inaudible, in seconds.
    double naturalLength() const { return length_; }

private:
    std::vector<float> line_;
    std::size_t index_ = 0;
    double loss_ = 1.0;      // gain per pass
    double tilt_ = 0.5;      // loop low-pass y = (1 − tilt)·x + tilt·x[n−1]
    double allpass_c_ = 0.0; // fractional part of the period
    double previous_ = 0.0, ap_x1_ = 0.0, ap_y1_ = 0.0;
    double length_ = 0.0;
};

} // namespace sfx
