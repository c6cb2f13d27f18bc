/*
 * Synthesises one note and adds it to the dry, reverb and echo buses. `noteFrames` settles how
 * long the note can be heard, and `renderNote` then works in blocks of at most 16 frames: the
 * source fills a block, the optional filters shape it, and envelope, gain and pan are applied per
 * sample. Pitch and cutoff move once per block, the envelope every sample. Output is summed into
 * the buses, so overlapping notes mix and the buses must start out silent.
 */
#include "Voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "Dsp.h"
#include "Instrument.h"

namespace sfx {

namespace {

// Pitch and cutoff are recomputed every CONTROL_FRAMES samples; slow enough changes for that.
constexpr int CONTROL_FRAMES = 16;
constexpr int MAX_STAGES = 4;
// About 5.8 ms at 44.1 kHz.
constexpr long CUT_FADE_FRAMES = 256;

// The sound of one note before filter and envelope.
class NoteSource {
public:
    // Builds only the generators this instrument needs; the optionals left empty here must not be
    // touched by `fill`, which switches on the same source.
    NoteSource(const Instrument& in, const Note& note, double frequency, std::uint64_t seed)
        : in_(in), sub_(Wave::sine) {
        switch (in.source) {
        case Source::osc: {
            int copies = std::clamp(in.unison, 1, 8);
            // Unison copies start at random phases so they don't begin as one aligned, louder
            // wave; a lone copy starts at phase 0. The seed is altered so these draws differ from
            // those of the noise.
            Rng phases(seed ^ 0x5EEDull);
            for (int k = 0; k < copies; ++k) {
                double position = copies == 1 ? 0.0 : 2.0 * k / (copies - 1) - 1.0; // −1 … 1
                oscillators_.emplace_back(in.wave, copies == 1 ? 0.0 : phases.uniform());
                // `detune` is the full width in cents between the outermost copies: 20 puts them
                // at -10 and +10.
                detune_.push_back(std::pow(2.0, position * in.detune / 2.0 / 1200.0));
                float l = 0, r = 0;
                panGains(position * in.spread, l, r);
                // A centred copy has pan gain 0.7071, which √2 brings back to 1; dividing by
                // √copies keeps the combined power about level as copies are added.
                left_.push_back(l * std::sqrt(2.0f / copies));
                right_.push_back(r * std::sqrt(2.0f / copies));
            }
            break;
        }
        case Source::pluck:
            pluck_.emplace(frequency, in.pluck, note.velocity, seed);
            break;
        case Source::mallet:
            mallet_.emplace(frequency, in.modes, in.decay, in.hardness, note.velocity);
            break;
        case Source::fm:
            fm_.emplace(in.fm, note.velocity);
            break;
        case Source::noise:
            break;
        }
        if (in.source == Source::noise || in.breath > 0.0)
            noise_.emplace(in.noise, seed ^ 0xB7EA7Dull);
        stereo_ = oscillators_.size() > 1 && in.spread > 0.0;
    }

    // Whether left and right differ (spread detuned copies); otherwise only `left` is written.
    bool stereo() const { return stereo_; }

    // The next `count` (at most CONTROL_FRAMES) samples at `frequency` Hz into `left`, and into
    // `right` when stereo().
    void fill(double frequency, float* left, float* right, int count) {
        // Only the oscillators, the sub and the FM tone follow `frequency`. Pluck and mallet took
        // their pitch at construction, so glide, bend and vibrato don't move them.
        switch (in_.source) {
        case Source::osc:
            // `addBlock` accumulates, so the block must be cleared first; the other sources
            // overwrite it.
            std::fill(left, left + count, 0.0f);
            if (stereo_) {
                std::fill(right, right + count, 0.0f);
                for (std::size_t k = 0; k < oscillators_.size(); ++k) {
                    std::array<float, CONTROL_FRAMES> one; // scratch: only the first `count` are used
                    std::fill(one.begin(), one.begin() + count, 0.0f);
                    oscillators_[k].addBlock(frequency * detune_[k], 1.0f, one.data(), count);
                    for (int i = 0; i < count; ++i) {
                        left[i] += one[static_cast<std::size_t>(i)] * left_[k];
                        right[i] += one[static_cast<std::size_t>(i)] * right_[k];
                    }
                }
            } else {
                // Without spread the two gains are equal, so their mean is the copy's gain: four
                // copies get 0.5 each.
                for (std::size_t k = 0; k < oscillators_.size(); ++k)
                    oscillators_[k].addBlock(frequency * detune_[k], 0.5f * (left_[k] + right_[k]), left,
                                             count);
            }
            // Runs at half the frequency, an octave below, and is not detuned with the copies.
            if (in_.sub > 0.0)
                addCentred(left, right, count,
                           [&] { return static_cast<float>(in_.sub) * sub_.next(frequency * 0.5); });
            break;
        case Source::pluck:
            for (int i = 0; i < count; ++i)
                left[i] = pluck_->next();
            break;
        case Source::mallet:
            for (int i = 0; i < count; ++i)
                left[i] = mallet_->next();
            break;
        case Source::fm:
            for (int i = 0; i < count; ++i)
                left[i] = fm_->next(frequency);
            break;
        case Source::noise:
            for (int i = 0; i < count; ++i)
                left[i] = noise_->next();
            break;
        }
        if (in_.breath > 0.0 && in_.source != Source::noise)
            addCentred(left, right, count, [&] { return static_cast<float>(in_.breath) * noise_->next(); });
    }

private:
    // Adds a mono part (sub-octave, breath) in the middle of the stereo image.
    template <typename Next> void addCentred(float* left, float* right, int count, Next next) {
        for (int i = 0; i < count; ++i) {
            // Drawn once per sample and used for both sides; a second call would advance the
            // generator and break the mono image.
            float v = next();
            left[i] += v;
            if (stereo_)
                right[i] += v;
        }
    }

    // Held by reference, so the instrument must outlive the source.
    const Instrument& in_;
    std::vector<Oscillator> oscillators_;
    std::vector<double> detune_;
    std::vector<float> left_, right_;
    Oscillator sub_;
    std::optional<Pluck> pluck_;
    std::optional<Mallet> mallet_;
    std::optional<FmTone> fm_;
    std::optional<Noise> noise_;
    bool stereo_ = false;
};

// Semitones the pitch is away from the note at `t` seconds after its start.
double pitchOffset(const Instrument& in, double t) {
    double offset = 0.0;
    if (in.glide != 0.0) {
        double u = in.glide_time > 0.0 ? std::min(t / in.glide_time, 1.0) : 1.0;
        // Starts `glide` semitones off and eases into the note on a squared curve: a glide of 12
        // is down to 3 at half time.
        offset += in.glide * (1.0 - u) * (1.0 - u);
    }
    // The opposite of glide: starts on the note, moves away in a straight line and stays `bend`
    // semitones off.
    if (in.bend != 0.0)
        offset += in.bend * (in.bend_time > 0.0 ? std::min(t / in.bend_time, 1.0) : 1.0);
    if (in.vibrato_depth > 0.0) {
        // Vibrato depth grows from zero over the delay instead of switching on after it.
        double grow = in.vibrato_delay > 0.0 ? std::min(t / in.vibrato_delay, 1.0) : 1.0;
        offset += in.vibrato_depth * grow * std::sin(TWO_PI * in.vibrato_rate * t);
    }
    return offset;
}

double cutoffAt(const Instrument& in, double note_hz, double t) {
    // Keytrack 1 doubles the cutoff for each octave above pitch 60; 0 leaves it fixed.
    double c = in.cutoff * std::pow(note_hz / midiToHz(60.0), in.keytrack);
    if (in.sweep_to > 0.0 && in.sweep_time >= 0.0) {
        double u = in.sweep_time > 0.0 ? std::min(t / in.sweep_time, 1.0) : 1.0;
        // Sweeps by ratio, so it moves evenly in octaves: 400 to 1600 Hz passes 800 at half time.
        // Scaling `c` keeps the key tracking throughout.
        c *= std::pow(in.sweep_to / in.cutoff, u);
    }
    return c;
}

} // namespace

// Equal-power panning: the squares of the two gains add up to 1, and the centre gives 0.7071 on
// each side. A pan outside -1 to 1 counts as hard left or right.
void panGains(double pan, float& left, float& right) {
    double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * PI / 4.0;
    left = static_cast<float>(std::cos(angle));
    right = static_cast<float>(std::sin(angle));
}

// Takes the shortest of the envelope's length, the point where a sustainless envelope has run out,
// and the time a string or bar needs to ring out. The renderer also uses it to size the loop's
// tail, so both must agree.
long noteFrames(const Note& note) {
    const Instrument& in = *note.instrument;
    Envelope envelope(in.envelope, note.length);
    long frames = envelope.lengthInFrames();
    // With no sustain a long note is silent after its decay: attack 0.01, decay 0.2 and release
    // 0.1 cap it at 0.31 s, however long it was written.
    if (in.envelope.sustain <= 0.0) {
        long fade = secondsToFrames(in.envelope.attack) + secondsToFrames(in.envelope.decay);
        frames = std::min(frames, fade + secondsToFrames(in.envelope.release));
    }
    // Zero means the source has no natural end and sets no limit.
    double natural = 0.0;
    if (in.source == Source::pluck)
        natural = std::max(0.05, in.pluck.decay);
    else if (in.source == Source::mallet)
        natural =
            Mallet(midiToHz(note.pitch), in.modes, in.decay, in.hardness, note.velocity).naturalLength();
    if (natural > 0.0)
        frames = std::min(frames, secondsToFrames(natural) + 1);
    return frames;
}

void renderNote(const Note& note, std::uint64_t seed, Buses& buses, long shift) {
    const Instrument& in = *note.instrument;
    long start = secondsToFrames(std::max(0.0, note.time)) + shift;
    long total = static_cast<long>(buses.dry.frames());
    // Kept apart from `frames`, which the end of the bus may shorten: the closing ramp must follow
    // the note's own end, not the buffer's.
    const long natural = noteFrames(note);
    // A note starting at or past the end of the bus gives zero or less and is dropped, before any
    // pointer is formed from `start`.
    long frames = std::min(natural, total - start);
    if (frames <= 0)
        return;

    double note_hz = midiToHz(note.pitch);
    NoteSource source(in, note, note_hz, seed);
    Envelope envelope(in.envelope, note.length);
    const int stages = std::clamp(in.stages, 1, MAX_STAGES);
    std::array<SvFilter, MAX_STAGES> filter_l, filter_r;
    for (int k = 0; k < stages; ++k)
        filter_l[k] = filter_r[k] = SvFilter(in.filter, in.cutoff, in.q);
    // Sense 0 ignores velocity, 1 follows it fully: sense 0.5 with velocity 0.6 gives 0.5 + 0.3 =
    // 0.8.
    double amplitude = dbToGain(in.gain_db) *
                       ((1.0 - in.velocity_sense) + in.velocity_sense * std::clamp(note.velocity, 0.0, 1.0));
    float pan_l = 0, pan_r = 0;
    panGains(in.pan + note.pan, pan_l, pan_r);
    // An absent bus forces its send to zero, which leaves its pointers null below and skips it in
    // the sample loop.
    float send_reverb = buses.reverb.empty() ? 0.0f : static_cast<float>(in.reverb);
    float send_echo = buses.echo.empty() ? 0.0f : static_cast<float>(in.echo);
    float* dry_l = buses.dry.data(0) + start;
    float* dry_r = buses.dry.data(1) + start;
    float* rev = send_reverb > 0.0f ? buses.reverb.data(0) + start : nullptr;
    float* echo_l = send_echo > 0.0f ? buses.echo.data(0) + start : nullptr;
    float* echo_r = send_echo > 0.0f ? buses.echo.data(1) + start : nullptr;
    bool stereo = source.stereo();

    // A string or bar that has rung out before its envelope ends is at −60 dB there; its last few
    // milliseconds still ramp down so nothing steps. (Where the buses end, the file's own fade or
    // the loop fold takes over.)
    const long fade_from =
        natural < envelope.lengthInFrames() ? std::max(0L, natural - CUT_FADE_FRAMES) : natural;
    double frequency = note_hz;
    const bool moving_pitch = in.glide != 0.0 || in.bend != 0.0 || in.vibrato_depth > 0.0;
    const bool moving_cutoff = in.sweep_to > 0.0;
    const float gain = static_cast<float>(amplitude);
    // A spread source keeps its own stereo image, tilted by the pan.
    const float side_l = stereo ? pan_l * 1.41421356f : pan_l, side_r = stereo ? pan_r * 1.41421356f : pan_r;
    std::array<float, CONTROL_FRAMES> block_l, block_r; // filled by the source every block
    for (long at = 0; at < frames; at += CONTROL_FRAMES) {
        const int count = static_cast<int>(std::min<long>(CONTROL_FRAMES, frames - at));
        const double t = static_cast<double>(at) / SAMPLE_RATE;
        if (moving_pitch)
            frequency = note_hz * std::pow(2.0, pitchOffset(in, t) / 12.0);
        // A fixed cutoff is still set once, in the first block, because only `cutoffAt` includes
        // key tracking.
        if (in.filtered && (moving_cutoff || at == 0)) {
            double c = cutoffAt(in, note_hz, t);
            for (int k = 0; k < stages; ++k) {
                filter_l[k].setCutoff(c, in.q);
                if (stereo)
                    filter_r[k].setCutoff(c, in.q);
            }
        }
        float* l = block_l.data();
        // For a mono source both pointers share one block. The right filters must then stay idle,
        // or they would filter the same samples a second time.
        float* r = stereo ? block_r.data() : block_l.data();
        source.fill(frequency, l, block_r.data(), count);
        if (in.filtered) {
            // The stages run in series, each on the previous one's output, which steepens the
            // slope.
            for (int k = 0; k < stages; ++k)
                filter_l[k].processBlock(l, count);
            if (stereo)
                for (int k = 0; k < stages; ++k)
                    filter_r[k].processBlock(r, count);
        }
        for (int i = 0; i < count; ++i) {
            // Must advance exactly once per frame, whatever the block size, to stay in step with
            // `at + i`.
            float level = gain * envelope.next();
            // For a natural length of 1000 the ramp starts at frame 744 with 256/257 and ends at
            // frame 999 with 1/257.
            if (at + i >= fade_from) // cut short before the envelope's end: ramp out instead of stepping
                level *= static_cast<float>(natural - (at + i)) / static_cast<float>(natural - fade_from + 1);
            const float out_l = l[i] * level * side_l, out_r = r[i] * level * side_r;
            const std::size_t j = static_cast<std::size_t>(at + i);
            dry_l[j] += out_l;
            dry_r[j] += out_r;
            // The reverb send is a mono sum taken after envelope and pan, matching the single
            // channel `Reverb::process` reads; the echo send keeps both sides.
            if (rev != nullptr)
                rev[j] += (out_l + out_r) * send_reverb;
            if (echo_l != nullptr) {
                echo_l[j] += out_l * send_echo;
                echo_r[j] += out_r * send_echo;
            }
        }
    }
}

} // namespace sfx
