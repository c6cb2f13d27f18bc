#pragma once
// Filters: a state-variable filter for the voices (stays stable while its cutoff moves), a one-pole
// low-pass for damping, a DC blocker, and a biquad for fixed equalisation (loudness weighting).

namespace sfx {

enum class FilterType { lowpass, highpass, bandpass };

// Zero-delay-feedback state-variable filter, 12 dB per octave.
class SvFilter {
public:
    SvFilter() = default;
    SvFilter(FilterType type, double cutoff_hz, double q) : type_(type) { setCutoff(cutoff_hz, q); }

    // Cutoff is clamped to 10 Hz … 0.45 × the sample rate; q > 0 (0.707 is flat).
    void setCutoff(double cutoff_hz, double q);
    // Filters `count` samples in place.
    void processBlock(float* data, int count);

private:
    FilterType type_ = FilterType::lowpass;
    double k_ = 1.414, a1_ = 1.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
};

// y += a·(x − y): a gentle 6 dB per octave low-pass.
class OnePole {
public:
    void setCutoff(double cutoff_hz);
    void setCoefficient(double a) { a_ = a; }
    float process(float in) {
        y_ += a_ * (in - y_);
        return static_cast<float>(y_);
    }

private:
    double a_ = 1.0, y_ = 0.0;
};

// Removes the constant part of a signal (a high-pass around `cutoff_hz`).
class DcBlocker {
public:
    explicit DcBlocker(double cutoff_hz = 10.0);
    float process(float in) {
        double y = in - x1_ + r_ * y1_;
        x1_ = in;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    double r_, x1_ = 0.0, y1_ = 0.0;
};

// Direct-form biquad with the usual cookbook designs.
class Biquad {
public:
    static Biquad highShelf(double frequency, double gain_db, double q);
    static Biquad highpass(double frequency, double q);
    // The filter's gain (as an amplitude ratio) for a sine of `frequency` Hz.
    double gainAt(double frequency) const;
    float process(float in) {
        double y = b0_ * in + z1_;
        z1_ = b1_ * in - a1_ * y + z2_;
        z2_ = b2_ * in - a2_ * y;
        return static_cast<float>(y);
    }
    void reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

} // namespace sfx
