#pragma once
// Loudness measures used to even out the level of every file, in LUFS-like units: the mean square
// after a loudness weighting (bass counts less, presence a little more), channels summed, scaled
// so that a full-scale 1 kHz sine in one of two channels reads −3 and in both 0. A mono file counts
// as if played on both speakers, which is how the game's stereo mixer plays it.

namespace sfx {

class AudioBuffer;

// Over the whole buffer (for music). With `loop` the weighting filter is primed with the end of
// the buffer, as when the loop repeats.
double integratedLoudness(const AudioBuffer& audio, bool loop);

// The loudest 400 ms stretch, windows stepping by 10 ms (for effects). A buffer shorter than
// 400 ms counts as padded with silence: a short click is quieter than a long tone of the same level.
double momentaryMaxLoudness(const AudioBuffer& audio);

// The largest absolute sample of any channel.
double peak(const AudioBuffer& audio);

} // namespace sfx
