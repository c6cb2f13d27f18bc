/*
 * Encodes a buffer into a temporary file and renames it over the target once encoding, writing and
 * closing have all succeeded. Within one run the header packets go out first, then the samples in
 * chunks, with finished packets drained into Ogg pages after each chunk. A failed page write only
 * sets a flag, which is reported when the run ends.
 */
#include "OggWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vorbis/vorbisenc.h>

#include "AudioBuffer.h"
#include "Dsp.h"

namespace sfx {

namespace {

// Owns the libvorbis and libogg state of one encoding run.
class Encoder {
public:
    Encoder() {
        vorbis_info_init(&info_);
        ogg_stream_init(&stream_, 12345); // a fixed serial number keeps the output reproducible
    }
    // Tears down in reverse order of setup, as the block refers to the DSP state and that to the
    // info. The flags cover a run that returned before those two were set up.
    ~Encoder() {
        if (block_ready_)
            vorbis_block_clear(&block_);
        if (dsp_ready_)
            vorbis_dsp_clear(&dsp_);
        ogg_stream_clear(&stream_);
        vorbis_info_clear(&info_);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Meant for one call per Encoder, since it initialises members that only the destructor
    // releases. An empty string means success.
    std::string run(std::FILE* file, const AudioBuffer& audio, float quality) {
        if (vorbis_encode_init_vbr(&info_, audio.channels(), SAMPLE_RATE, quality) != 0)
            return "the Vorbis encoder refused the settings";
        vorbis_analysis_init(&dsp_, &info_);
        dsp_ready_ = true;
        vorbis_block_init(&dsp_, &block_);
        block_ready_ = true;

        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_comment_add_tag(&comment, "ENCODER", "Quillmoor sfxsynth");
        ogg_packet header, header_comment, header_code;
        vorbis_analysis_headerout(&dsp_, &comment, &header, &header_comment, &header_code);
        ogg_stream_packetin(&stream_, &header);
        ogg_stream_packetin(&stream_, &header_comment);
        ogg_stream_packetin(&stream_, &header_code);
        vorbis_comment_clear(&comment);
        ogg_page page;
        // Flushing forces out even a partly filled page, because Vorbis audio has to begin on a
        // fresh page after the headers.
        while (ogg_stream_flush(&stream_, &page) != 0)
            writePage(file, page);

        const std::size_t chunk = 4096;
        for (std::size_t pos = 0; pos < audio.frames(); pos += chunk) {
            // The last chunk is cut to what remains: 10000 frames go in as 4096, 4096 and 1808.
            std::size_t n = std::min(chunk, audio.frames() - pos);
            float** in = vorbis_analysis_buffer(&dsp_, static_cast<int>(n));
            for (int c = 0; c < audio.channels(); ++c)
                for (std::size_t i = 0; i < n; ++i)
                    in[c][i] = audio.data(c)[pos + i];
            vorbis_analysis_wrote(&dsp_, static_cast<int>(n));
            drain(file);
        }
        // A count of zero marks the end, which lets the final drain release the blocks still held
        // back and close the last page.
        vorbis_analysis_wrote(&dsp_, 0); // end of stream
        drain(file);
        return failed_ ? "could not write the file" : "";
    }

private:
    void drain(std::FILE* file) {
        while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
            // No packet is taken here, because the bitrate manager hands them out below.
            vorbis_analysis(&block_, nullptr);
            vorbis_bitrate_addblock(&block_);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
                ogg_stream_packetin(&stream_, &packet);
                ogg_page page;
                // A page comes out only once enough data has gathered; the rest waits in stream_
                // for later packets.
                while (ogg_stream_pageout(&stream_, &page) != 0)
                    writePage(file, page);
            }
        }
    }
    void writePage(std::FILE* file, const ogg_page& page) {
        if (std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), file) !=
                static_cast<std::size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), file) !=
                static_cast<std::size_t>(page.body_len))
            failed_ = true;
    }

    vorbis_info info_;
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};
    ogg_stream_state stream_{};
    bool dsp_ready_ = false;
    bool block_ready_ = false;
    bool failed_ = false;
};

} // namespace

std::string writeOggVorbis(const std::string& path, const AudioBuffer& audio, float quality) {
    if (audio.channels() < 1 || audio.channels() > 2)
        return "only mono and stereo can be written";
    if (audio.empty())
        return "nothing to write";
    // Being next to the target keeps the file on the same filesystem, which the rename relies on.
    std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return "cannot open " + temporary + " for writing";
    std::string error = Encoder().run(file, audio, quality);
    // Closing flushes buffered data, so it can fail even after successful writes. It stands first
    // in the condition so that the file is closed whatever the encoder returned, and an earlier
    // error is kept.
    if (std::fclose(file) != 0 && error.empty())
        error = "could not finish writing " + temporary;
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = "cannot rename " + temporary + " to " + path;
    if (!error.empty())
        std::remove(temporary.c_str());
    return error;
}

} // namespace sfx
