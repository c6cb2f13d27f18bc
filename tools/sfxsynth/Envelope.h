#pragma once
// Attack-decay-sustain-release envelope, generated one sample at a time.
//
// Timing is exact to the sample: the value is 0 at sample 0, reaches 1 at sample round(attack·rate),
// reaches `sustain` round(decay·rate) samples later and holds it until the gate closes (with no
// decay the attack rises to `sustain` itself). At the gate
// the release runs from whatever value it has then (also mid-attack) to exactly 0 in
// round(release·rate) samples. Attack is linear; decay and release bend like a natural decay
// (steeper first), by `curve` (0 = straight line).

namespace sfx {

struct EnvelopeShape {
    double attack = 0.005; // seconds
    double decay = 0.1;    // seconds
    double sustain = 1.0;  // level 0 … 1
    double release = 0.1;  // seconds
    double curve = 4.0;    // bend of decay and release
};

class Envelope {
public:
    // `gate` is how long the note is held, in seconds.
    Envelope(const EnvelopeShape& shape, double gate);

    inline float next();
    bool finished() const { return stage_ == Stage::done; }
    // Samples from the start until the envelope is back at 0 for good: the sample at this index
    // and every later one are 0.
    long lengthInFrames() const { return gate_frames_ + release_frames_; }

private:
    enum class Stage { attack, decay, sustain, release, done };
    void startSegment(Stage stage, double from, double to, long frames);

    EnvelopeShape shape_;
    long attack_frames_, decay_frames_, release_frames_, gate_frames_;
    long position_ = 0; // samples since the note started
    Stage stage_ = Stage::attack;
    double value_ = 0.0;
    // Current bent segment: value = to + (from − to)·(e − end)/(1 − end), e shrinking by `ratio`.
    double from_ = 0.0, to_ = 0.0, e_ = 1.0, ratio_ = 1.0, end_ = 0.0;
    long segment_left_ = 0;
};

inline float Envelope::next() {
    if (stage_ != Stage::release && stage_ != Stage::done && position_ == gate_frames_)
        startSegment(Stage::release, value_, 0.0, release_frames_);
    float out = static_cast<float>(value_);
    ++position_;
    if (stage_ == Stage::sustain || stage_ == Stage::done)
        return out;

    // Advance to the value of the following sample.
    --segment_left_;
    if (segment_left_ <= 0) {
        value_ = to_;
        if (stage_ == Stage::attack)
            startSegment(Stage::decay, 1.0, shape_.sustain, decay_frames_);
        else if (stage_ == Stage::decay)
            stage_ = Stage::sustain;
        else
            stage_ = Stage::done;
        return out;
    }
    if (end_ < 0.0) {
        e_ -= ratio_;
        value_ = to_ + (from_ - to_) * e_;
    } else {
        e_ *= ratio_;
        value_ = to_ + (from_ - to_) * (e_ - end_) / (1.0 - end_);
    }
    return out;
}

} // namespace sfx
