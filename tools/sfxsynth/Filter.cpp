/*
 * Computes filter coefficients from frequencies in Hz and runs the block loop of the
 * state-variable filter. Coefficients are kept apart from the running state, so `setCutoff` can be
 * called between blocks without restarting the signal. The biquad designs return a new filter with
 * silent state, ready for sample-by-sample use.
 */
#include "Filter.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "Dsp.h"

namespace sfx {

void SvFilter::setCutoff(double cutoff_hz, double q) {
    // The upper limit keeps the tangent's argument below π/2, where it would blow up.
    double fc = std::clamp(cutoff_hz, 10.0, 0.45 * SAMPLE_RATE);
    double g = std::tan(PI * fc / SAMPLE_RATE);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void SvFilter::processBlock(float* data, int count) {
    // One loop per response keeps the branch out of the loop.
    auto run = [&](auto output) {
        // Local copies of the two integrator states; they are stored back after the loop so the
        // next block continues seamlessly.
        double ic1 = ic1_, ic2 = ic2_;
        for (int i = 0; i < count; ++i) {
            double v0 = data[i];
            double v3 = v0 - ic2;
            double v1 = a1_ * ic1 + a2_ * v3;
            double v2 = ic2 + a2_ * ic1 + a3_ * v3;
            ic1 = 2.0 * v1 - ic1;
            ic2 = 2.0 * v2 - ic2;
            data[i] = static_cast<float>(output(v0, v1, v2));
        }
        ic1_ = ic1;
        ic2_ = ic2;
    };
    switch (type_) {
    case FilterType::lowpass:
        run([](double, double, double v2) { return v2; });
        break;
    case FilterType::highpass:
        run([this](double v0, double v1, double v2) { return v0 - k_ * v1 - v2; });
        break;
    case FilterType::bandpass:
        // The raw band output peaks at q, so scaling by `k_` (1/q) brings the peak to 1.
        run([this](double, double v1, double) { return k_ * v1; });
        break;
    }
}

void OnePole::setCutoff(double cutoff_hz) {
    // The result stays between 0 and 1, so the output moves towards the input without
    // overshooting. At 3000 Hz it is about 0.35.
    a_ = 1.0 - std::exp(-TWO_PI * std::clamp(cutoff_hz, 1.0, 0.49 * SAMPLE_RATE) / SAMPLE_RATE);
}

DcBlocker::DcBlocker(double cutoff_hz) : r_(1.0 - TWO_PI * cutoff_hz / SAMPLE_RATE) {}

Biquad Biquad::highShelf(double frequency, double gain_db, double q) {
    // Dividing by 40 gives the square root of the amplitude gain; the shelf reaches `a` squared at
    // the top, while low frequencies keep gain 1.
    double a = std::pow(10.0, gain_db / 40.0);
    double w = TWO_PI * frequency / SAMPLE_RATE;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    double sa = 2.0 * std::sqrt(a) * alpha;
    double a0 = (a + 1) - (a - 1) * c + sa;
    Biquad f;
    f.b0_ = a * ((a + 1) + (a - 1) * c + sa) / a0;
    f.b1_ = -2 * a * ((a - 1) + (a + 1) * c) / a0;
    f.b2_ = a * ((a + 1) + (a - 1) * c - sa) / a0;
    f.a1_ = 2 * ((a - 1) - (a + 1) * c) / a0;
    f.a2_ = ((a + 1) - (a - 1) * c - sa) / a0;
    return f;
}

double Biquad::gainAt(double frequency) const {
    // Evaluates the coefficients on the unit circle and leaves the running state untouched.
    std::complex<double> z = std::polar(1.0, -TWO_PI * frequency / SAMPLE_RATE); // z⁻¹
    std::complex<double> num = b0_ + b1_ * z + b2_ * z * z;
    std::complex<double> den = 1.0 + a1_ * z + a2_ * z * z;
    return std::abs(num / den);
}

Biquad Biquad::highpass(double frequency, double q) {
    double w = TWO_PI * frequency / SAMPLE_RATE;
    double alpha = std::sin(w) / (2.0 * q);
    double c = std::cos(w);
    double a0 = 1 + alpha;
    Biquad f;
    // The three feedforward coefficients add up to zero, so a constant input is removed
    // completely.
    f.b0_ = (1 + c) / 2 / a0;
    f.b1_ = -(1 + c) / a0;
    f.b2_ = (1 + c) / 2 / a0;
    f.a1_ = -2 * c / a0;
    f.a2_ = (1 - alpha) / a0;
    return f;
}

} // namespace sfx
