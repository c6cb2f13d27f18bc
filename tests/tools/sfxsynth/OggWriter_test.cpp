/*
 * Writes generated tones as Ogg Vorbis files, reads them back and compares the two, then checks
 * that bad input is refused on both sides. The writer reports through a string, empty on success
 * and otherwise non-empty, while the reader returns an optional that is empty on failure. Each
 * test keeps its files in its own temporary folder, which goes away when the test's scope ends,
 * even after a failed ASSERT.
 */
#include "OggWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "AudioBuffer.h"
#include "Dsp.h"
#include "Loudness.h"
#include "OggReader.h"

namespace sfx {
namespace {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    // The process id separates test programs running at once, and the counter separates folders
    // within one program.
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("sfxsynth-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // The overload taking an error code reports a failed removal through it, so no filesystem
        // error is thrown out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// Each channel has its own pitch, 440 and 550 Hz for stereo, so swapped or merged channels show up
// as a large difference.
AudioBuffer tone(int channels, std::size_t frames) {
    AudioBuffer a(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            a.at(c, i) = static_cast<float>(
                0.5 * std::sin(TWO_PI * (440.0 + 110.0 * c) * static_cast<double>(i) / SAMPLE_RATE));
    return a;
}

TEST(OggWriter, RoundTripKeepsLengthRateChannelsAndLevel) {
    TempDir dir;
    for (int channels : {1, 2}) {
        for (std::size_t frames : {std::size_t{1000}, std::size_t{44100}, std::size_t{100003}}) {
            AudioBuffer in = tone(channels, frames);
            // The name is the same in each round, so a write must also replace the file left by
            // the previous one.
            std::string path = dir.file("t.ogg");
            ASSERT_EQ(writeOggVorbis(path, in, 0.35f), "");
            auto out = readOggVorbis(path);
            ASSERT_TRUE(out.has_value());
            EXPECT_EQ(out->rate, SAMPLE_RATE);
            ASSERT_EQ(out->audio.channels(), channels);
            ASSERT_EQ(out->audio.frames(), frames) << "every frame comes back, no padding";
            EXPECT_NEAR(gainToDb(peak(out->audio)), gainToDb(0.5), 0.5);
            // Lossy, but close: the difference stays far below the signal.
            double err = 0.0, sig = 0.0;
            for (int c = 0; c < channels; ++c)
                for (std::size_t i = 0; i < frames; ++i) {
                    double d = out->audio.at(c, i) - in.at(c, i);
                    err += d * d;
                    sig += in.at(c, i) * in.at(c, i);
                }
            // -20 dB means the error holds less than a hundredth of the signal's energy.
            EXPECT_LT(10.0 * std::log10(err / sig), -20.0) << channels << " ch, " << frames << " frames";
        }
    }
}

TEST(OggWriter, FailureLeavesNothingBehind) {
    TempDir dir;
    // The folder "missing" is never created, so the file cannot be opened there.
    std::string path = dir.file("missing/t.ogg");
    EXPECT_NE(writeOggVorbis(path, tone(1, 100), 0.35f), "");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    EXPECT_NE(writeOggVorbis(dir.file("t.ogg"), AudioBuffer(3, 100), 0.35f), ""); // three channels
    EXPECT_NE(writeOggVorbis(dir.file("t.ogg"), AudioBuffer(1, 0), 0.35f), "");   // nothing
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.ogg")));
}

TEST(OggReader, RefusesWhatIsNotVorbis) {
    TempDir dir;
    EXPECT_FALSE(readOggVorbis(dir.file("none.ogg")).has_value());
    std::FILE* f = std::fopen(dir.file("junk.ogg").c_str(), "wb");
    std::fputs("this is not an ogg file", f);
    std::fclose(f);
    EXPECT_FALSE(readOggVorbis(dir.file("junk.ogg")).has_value());
}

} // namespace
} // namespace sfx
