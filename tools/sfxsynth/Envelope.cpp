#include "Envelope.h"

#include <algorithm>
#include <cmath>

#include "Dsp.h"

namespace sfx {

Envelope::Envelope(const EnvelopeShape& shape, double gate)
    : shape_(shape), attack_frames_(std::max(0L, secondsToFrames(shape.attack))),
      decay_frames_(std::max(0L, secondsToFrames(shape.decay))),
      release_frames_(std::max(0L, secondsToFrames(shape.release))),
      gate_frames_(std::max(0L, secondsToFrames(gate))) {
    shape_.sustain = std::clamp(shape_.sustain, 0.0, 1.0);
    // Without a decay the attack rises straight to the sustain level instead of to 1 and then
    // jumping down.
    if (attack_frames_ > 0)
        startSegment(Stage::attack, 0.0, decay_frames_ > 0 ? 1.0 : shape_.sustain, attack_frames_);
    else
        startSegment(Stage::decay, decay_frames_ > 0 ? 1.0 : shape_.sustain, shape_.sustain, decay_frames_);
    if (gate_frames_ == 0)
        startSegment(Stage::release, value_, 0.0, release_frames_);
}

void Envelope::startSegment(Stage stage, double from, double to, long frames) {
    stage_ = stage;
    from_ = from;
    to_ = to;
    value_ = from;
    segment_left_ = frames;
    if (stage == Stage::decay && frames == 0) {
        stage_ = Stage::sustain;
        value_ = to;
    } else if (stage == Stage::release && frames == 0) {
        stage_ = Stage::done;
        value_ = 0.0;
    }
    double k = stage == Stage::attack ? 0.0 : shape_.curve;
    if (k > 1e-6 && frames > 0) {
        e_ = 1.0;
        ratio_ = std::exp(-k / static_cast<double>(frames));
        end_ = std::exp(-k);
    } else {
        e_ = 1.0; // straight line: e falls by equal steps from 1 to 0
        ratio_ = frames > 0 ? 1.0 / static_cast<double>(frames) : 1.0;
        end_ = -1.0; // marks the straight case
    }
}

} // namespace sfx
