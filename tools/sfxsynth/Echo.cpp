/*
 * Mixes decaying repeats of a stereo signal into buffers that already hold other sound. Two
 * circular delay lines feed each other through low-pass filters. Lines and filters live only for
 * one call, so a sound must be passed whole, with `in` long enough to hold the tail.
 */
#include "Echo.h"

#include <algorithm>
#include <cmath>

#include "AudioBuffer.h"
#include "Dsp.h"
#include "Filter.h"

namespace sfx {

Echo::Echo(const EchoParams& params) : params_(params) {
    params_.time = std::max(params_.time, 0.01);
    // Staying below 1 makes the repeats die away and keeps the logarithm in `tailLength` from
    // being zero.
    params_.feedback = std::clamp(params_.feedback, 0.0, 0.95);
}

double Echo::tailLength() const {
    if (params_.feedback <= 0.0)
        return params_.time;
    // With time 0.3 and feedback 0.5, about 9.97 further repeats reach a thousandth, giving
    // roughly 3.3 seconds.
    return params_.time * (1.0 + std::log(0.001) / std::log(params_.feedback));
}

void Echo::process(const AudioBuffer& in, AudioBuffer& out, AudioBuffer* onward, float onward_level) {
    std::size_t delay = static_cast<std::size_t>(std::max(1L, secondsToFrames(params_.time)));
    std::vector<float> line_l(delay, 0.0f), line_r(delay, 0.0f);
    OnePole tone_l, tone_r;
    tone_l.setCutoff(params_.tone);
    tone_r.setCutoff(params_.tone);
    float feedback = static_cast<float>(params_.feedback);
    float level = static_cast<float>(params_.level);
    std::size_t index = 0;
    for (std::size_t i = 0; i < in.frames(); ++i) {
        // Read before the slot is overwritten: it holds what was stored `delay` frames ago.
        float l = line_l[index], r = line_r[index];
        // Ping-pong: what comes out on the left goes back in on the right.
        line_l[index] = tone_l.process(in.at(0, i) + r * feedback);
        line_r[index] = tone_r.process(in.at(1, i) + l * feedback);
        if (++index == delay)
            index = 0;
        out.at(0, i) += l * level;
        out.at(1, i) += r * level;
        if (onward != nullptr)
            onward->at(0, i) += (l + r) * level * onward_level;
    }
}

} // namespace sfx
