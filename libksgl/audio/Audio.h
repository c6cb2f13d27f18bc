#pragma once
// The running game's audio: one music track at a time and short samples on 16 mixing channels
// (SDL_mixer). Samples requested during a frame are started together at its end, each once. Without
// an audio device every operation does nothing (volumes read back as the last values set). It is the
// audio layer's part of the running game's context; the director opens the device once.

#include <SDL_mixer.h>
#include <map>
#include <string>
#include <vector>

#include "core/KSContext.h"
#include "core/KSObject.h"

// A loaded sample; frees its chunk when it goes.
class KSSample : public KSObject {
public:
    ~KSSample() override;
    static Ref<KSSample> init() { return KSMake<KSSample>(); }
    void setSample(Mix_Chunk* chunk);
    Mix_Chunk* sample() const { return chunk; }

private:
    Mix_Chunk* chunk = nullptr;
};

class Audio : public KSContextPart {
public:
    static constexpr int kRank = kFeatureRank;
    // The running game's audio.
    static Audio& current();

    Audio() = default;
    ~Audio() override;

    // Opens the audio device (44100 Hz, 16-bit stereo, 1024-sample buffer, 16 channels).
    void open();
    bool withAudio() const { return with_audio; }

    // Plans the sample of a data file (through the data folder) for the end of the frame.
    void playSample(const std::string& file_name);
    void playSamples();
    std::size_t plannedSampleCount() const { return planned_samples.size(); }
    void playMusic(const std::string& file_name, bool loop);
    void stopMusic();
    void fadeOutMusicFor(float seconds);
    void muteSound(bool mute);
    bool soundMuted() const;
    float masterVolume() const;
    // The volume the sound comes back at when it is unmuted (the master volume while it is not muted).
    float unmutedVolume() const { return mute ? muted_master_volume : masterVolume(); }
    void setMasterVolume(float volume);
    float musicVolume() const;
    void setMusicVolume(float volume);

private:
    bool with_audio = false;
    std::map<std::string, Ref<KSSample>> sample_cache;
    std::vector<Ref<KSSample>> planned_samples;
    Mix_Music* current_music = nullptr;
    bool mute = false;
    float muted_master_volume = 0.0f;
    float master_volume = 0.0f;
    float music_volume = 0.0f;
};
