#pragma once
// Constants and small conversions shared by every part of the synthesiser.

#include <cmath>

namespace sfx {

// Every sound is made, mixed and written at this rate (frames per second).
inline constexpr int SAMPLE_RATE = 44100;
inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TWO_PI = 2.0 * PI;

inline double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// Decibels of an amplitude; silence reads as -200 dB rather than minus infinity.
inline double gainToDb(double gain) {
    return gain > 1e-10 ? 20.0 * std::log10(gain) : -200.0;
}

// MIDI note number (69 = A4 = 440 Hz; fractions allowed) to frequency in Hz.
inline double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

inline long secondsToFrames(double seconds) {
    return std::lround(seconds * SAMPLE_RATE);
}

} // namespace sfx
