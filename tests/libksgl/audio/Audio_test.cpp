/*
 * Checks how samples are planned and played, how the master and music volumes behave and how a
 * scene's sound objects start. A request only plans a sample; playSamples() then plays and clears
 * the plan, so the tests look at the planned count before and after it. The tests are skipped when
 * no audio device can be opened.
 */
#include "audio/Audio.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/Director.h"
#include "audio/Sound.h"
#include "support/SceneFixture.h"

namespace {
// A short mono 16-bit WAV file of silence.
std::string silentWav() {
    // 441 samples at 44100 a second last 10 ms. At two bytes each that is 882 bytes of data, and
    // the RIFF size is 36 + 882 = 918.
    const std::uint32_t samples = 441;
    // WAV numbers are little-endian. Shifting the bytes out gives that order on every host.
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
    std::string data(samples * 2, '\0');
    // After the format length of 16 come PCM, one channel, 44100 samples and 88200 bytes a second,
    // 2 bytes per frame and 16 bits per sample.
    return "RIFF" + le32(36 + static_cast<std::uint32_t>(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
           le16(1) + le32(44100) + le32(88200) + le16(2) + le16(16) + "data" +
           le32(static_cast<std::uint32_t>(data.size())) + data;
}

class AudioTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        write("sfx/click.wav", silentWav());
        if (!Director::audio().withAudio()) {
            // A skip in SetUp keeps the test body from running, so the tests need no check of
            // their own.
            GTEST_SKIP() << "no audio device (SDL_AUDIODRIVER=dummy gives one)";
        }
    }
};
} // namespace

TEST_F(AudioTest, ASampleRequestedThriceInOneFramePlaysOnce) {
    Audio& audio = Director::audio();
    audio.playSample("sfx/click.wav");
    audio.playSample("sfx/click.wav");
    audio.playSample("sfx/click.wav");
    EXPECT_EQ(audio.plannedSampleCount(), 1u);
    audio.playSamples();
    EXPECT_EQ(audio.plannedSampleCount(), 0u);
    LogCapture log;
    audio.playSample("sfx/missing.wav"); // logged, not cached, nothing planned
    EXPECT_EQ(audio.plannedSampleCount(), 0u);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].rfind("Mix_LoadWAV: ", 0), 0u);
}

TEST_F(AudioTest, VolumesAndMute) {
    Director::setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(Director::masterVolume(), 0.5f);
    EXPECT_FALSE(Director::soundMuted());
    Director::muteSound(true);
    // The second mute must not store the volume of 0 as the one to return to, or the unmute below
    // would stay silent.
    Director::muteSound(true);
    EXPECT_TRUE(Director::soundMuted());
    Director::muteSound(false);
    EXPECT_FLOAT_EQ(Director::masterVolume(), 0.5f);
    Director::setMasterVolume(0.0f);
    EXPECT_TRUE(Director::soundMuted()); // a silent master volume reads as muted
    Director::setMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(Director::musicVolume(), 0.25f);
}

TEST_F(AudioTest, SoundObjectPlaysOnceAndGoesUnlessEnabled) {
    auto scene = sceneFrom(R"(<scene>
        <sound name="once" filename="sfx/click.wav"/>
        <sound name="kept" filename="sfx/click.wav" enabled="true"/>
      </scene>)");
    DisplayObject* kept = scene->getChildByName("kept");
    // Both objects ask for the same file in this frame, so they share one planned sample.
    scene->frame(0.01f);
    EXPECT_EQ(Director::audio().plannedSampleCount(), 1u);
    EXPECT_EQ(scene->children().size(), 1u); // "once" removed itself
    Director::audio().playSamples();
    scene->frame(0.01f);
    EXPECT_EQ(Director::audio().plannedSampleCount(), 0u);
    // "kept" stays in the scene but has played, so it is silent in later frames until a reset lets
    // it play again.
    scene->reset();
    scene->frame(0.01f);
    EXPECT_EQ(Director::audio().plannedSampleCount(), 1u);
    EXPECT_TRUE(static_cast<Sound*>(kept)->played());
}

// A volume outside 0 … 1 (a damaged players' file: 1e300, NaN, infinities) is held to the range
// instead of reaching the mixer's integer scale.
TEST_F(AudioTest, VolumesOutsideTheRangeAreHeldToIt) {
    struct Case {
        float given;
        float kept;
    } cases[] = {
        {1e30f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {-3.0f, 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        // Starting from 0.5 shows that each value was really taken and held: a call that ignored
        // it would leave 0.5, which no case expects.
        Director::setMasterVolume(0.5f);
        Director::setMusicVolume(0.5f);
        Director::setMasterVolume(c.given);
        Director::setMusicVolume(c.given);
        EXPECT_FLOAT_EQ(Director::masterVolume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(Director::musicVolume(), c.kept) << c.given;
    }
}
