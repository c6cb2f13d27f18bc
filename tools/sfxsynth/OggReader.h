#pragma once
// Reading an Ogg Vorbis file back into float samples (libvorbisfile): used to check what was
// written.

#include <optional>
#include <string>

#include "AudioBuffer.h"

namespace sfx {

struct DecodedAudio {
    AudioBuffer audio;
    long rate = 0;
};

// The whole file decoded, or nothing when it cannot be opened or is not Ogg Vorbis.
std::optional<DecodedAudio> readOggVorbis(const std::string& path);

} // namespace sfx
