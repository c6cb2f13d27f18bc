/*
 * Decodes a Vorbis file through libvorbisfile into a buffer sized from the stream's stated length,
 * then trims it to the frames that really arrived.
 */
#include "OggReader.h"

#include <vorbis/vorbisfile.h>

namespace sfx {

std::optional<DecodedAudio> readOggVorbis(const std::string& path) {
    OggVorbis_File file;
    // A failed open leaves nothing to clear; after a successful one, each way out has to call
    // ov_clear.
    if (ov_fopen(path.c_str(), &file) != 0)
        return std::nullopt;
    const vorbis_info* info = ov_info(&file, -1);
    ogg_int64_t total = ov_pcm_total(&file, -1);
    if (info == nullptr || info->channels < 1 || total < 0) {
        ov_clear(&file);
        return std::nullopt;
    }
    DecodedAudio out;
    out.rate = info->rate;
    out.audio = AudioBuffer(info->channels, static_cast<std::size_t>(total));
    std::size_t pos = 0;
    int section = 0;
    while (pos < out.audio.frames()) {
        float** pcm = nullptr;
        // 4096 is only an upper limit, so the loop advances by the n frames returned. The library
        // owns the pcm arrays.
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n < 0) { // a hole or a damaged page
            ov_clear(&file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        for (long i = 0; i < n && pos < out.audio.frames(); ++i, ++pos)
            for (int c = 0; c < info->channels; ++c)
                out.audio.at(c, pos) = pcm[c][i];
    }
    ov_clear(&file);
    out.audio.resize(pos);
    return out;
}

} // namespace sfx
