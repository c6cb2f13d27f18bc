#pragma once
// A soft stereo echo: each repeat is darker and crosses to the other side.

#include <vector>

namespace sfx {

class AudioBuffer;

struct EchoParams {
    double time = 0.3;      // seconds between repeats
    double feedback = 0.35; // level of each repeat relative to the one before
    double tone = 3000.0;   // Hz: repeats lose what is above this
    double level = 1.0;     // gain of the echo output
};

class Echo {
public:
    explicit Echo(const EchoParams& params);
    // Reads the stereo send bus `in`, adds the echoes to `out` (stereo) and, when given, to
    // `onward` (the reverb's mono send, so echoes sit in the same room).
    void process(const AudioBuffer& in, AudioBuffer& out, AudioBuffer* onward, float onward_level);
    // Seconds until the repeats have fallen by 60 dB.
    double tailLength() const;

private:
    EchoParams params_;
};

} // namespace sfx
