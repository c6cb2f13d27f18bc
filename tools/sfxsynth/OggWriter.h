#pragma once
// Writing an AudioBuffer as an Ogg Vorbis file (libvorbisenc, variable bit rate).

#include <string>

namespace sfx {

class AudioBuffer;

// Encodes `audio` (1 or 2 channels, SAMPLE_RATE) at the given Vorbis quality (-0.1 … 1.0) and
// writes it to `path` through a temporary file that is renamed into place, so a failed run never
// leaves a half-written file behind. Returns "" on success, else a description of the error.
std::string writeOggVorbis(const std::string& path, const AudioBuffer& audio, float quality);

} // namespace sfx
