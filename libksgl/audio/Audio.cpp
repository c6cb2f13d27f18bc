/*
 * Plays samples and one music track through the SDL mixer. A sample request loads the file if it
 * is not cached yet and adds it to a plan, which `playSamples` starts and empties. While
 * `with_audio` is false, as after a failed `open`, playback and muting do nothing, but volumes can
 * still be set and are read back from the fields instead of the mixer.
 */
#include "audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "core/DataFolder.h"
#include "core/KSLog.h"

KSSample::~KSSample() {
    if (chunk != nullptr) {
        Mix_FreeChunk(chunk);
    }
}

void KSSample::setSample(Mix_Chunk* new_chunk) {
    // The sample owns its chunk; being given the one it already holds must not free it.
    if (chunk != nullptr && chunk != new_chunk) {
        Mix_FreeChunk(chunk);
    }
    chunk = new_chunk;
}

Audio& Audio::current() {
    return KSContext::current().part<Audio>();
}

Audio::~Audio() {
    if (with_audio) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (current_music != nullptr) {
            Mix_FreeMusic(current_music);
        }
        // Samples free their chunks through the mixer, so both containers must release them before
        // it closes; as members they would otherwise be destroyed after this body.
        planned_samples.clear();
        sample_cache.clear();
        Mix_CloseAudio();
    }
}

void Audio::open() {
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) != 0) {
        KSLog("Mix_OpenAudio ERROR");
        with_audio = false;
        return;
    }
    with_audio = true;
    Mix_AllocateChannels(16);
}

void Audio::playSample(const std::string& file_name) {
    if (!with_audio) {
        return;
    }
    std::string path = KSDataPath(file_name);
    Ref<KSSample> sample;
    auto it = sample_cache.find(path);
    if (it != sample_cache.end()) {
        sample = it->second;
    } else {
        // The final 1 makes the mixer close the file itself. A failed load is not cached, so the
        // next request tries again.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
        if (chunk == nullptr) {
            KSLog("Mix_LoadWAV: %s", Mix_GetError());
            return;
        }
        sample = KSSample::init();
        sample->setSample(chunk);
        sample_cache[path] = sample;
    }
    // Repeated requests before the next `playSamples` sound once.
    if (std::find(planned_samples.begin(), planned_samples.end(), sample) == planned_samples.end()) {
        planned_samples.push_back(sample);
    }
}

void Audio::playSamples() {
    if (!with_audio) {
        return;
    }
    for (const auto& sample : planned_samples) {
        // The first -1 takes any free channel; with all 16 busy the call fails and the sample is
        // dropped, not kept for later.
        if (Mix_PlayChannelTimed(-1, sample->sample(), 0, -1) == -1) {
            KSLog("Mix_PlayChannel: %s", Mix_GetError());
        }
    }
    planned_samples.clear();
}

void Audio::playMusic(const std::string& file_name, bool /*loop*/) {
    if (!with_audio) {
        return;
    }
    if (current_music != nullptr) {
        Mix_FreeMusic(current_music);
        current_music = nullptr;
    }
    current_music = Mix_LoadMUS(file_name.c_str());
    if (current_music == nullptr) {
        KSLog("Mix_LoadMUS(\"%@\"): %s\n", file_name, Mix_GetError());
        return;
    }
    // Every caller wants the track to repeat: it always loops.
    if (Mix_FadeInMusic(current_music, -1, 500) == -1) {
        KSLog("Mix_FadeInMusic: %s\n", Mix_GetError());
    }
}

void Audio::stopMusic() {
    if (!with_audio) {
        return;
    }
    Mix_HaltMusic();
    if (current_music != nullptr) {
        Mix_FreeMusic(current_music);
        // Cleared so that neither the next `playMusic` nor the destructor frees it again.
        current_music = nullptr;
    }
}

void Audio::fadeOutMusicFor(float seconds) {
    if (!with_audio) {
        return;
    }
    Mix_FadeOutMusic(static_cast<int>(std::floor(seconds * 1000.0f)));
}

void Audio::muteSound(bool m) {
    if (!with_audio) {
        return;
    }
    // A repeated mute must not come in here: it would save the volume 0 and lose the level to
    // restore.
    if (m && !mute) {
        KSLog("Director sound mute");
        Mix_Pause(-1);
        Mix_PauseMusic();
        muted_master_volume = masterVolume();
        setMasterVolume(0.0f);
        mute = true;
    } else if (!m && mute) {
        Mix_Resume(-1);
        Mix_ResumeMusic();
        setMasterVolume(muted_master_volume);
        mute = false;
    } else {
        mute = m;
    }
}

bool Audio::soundMuted() const {
    // Judged by the mixer's volume, not by `mute`: a volume of 0.005 becomes step 0 of 128 and
    // counts as muted.
    return !with_audio || Mix_Volume(-1, -1) == 0;
}

float Audio::masterVolume() const {
    return with_audio ? static_cast<float>(Mix_Volume(-1, -1)) * 0.0078125f : master_volume;
}

namespace {
// A volume held to 0 … 1 (what is not a number is 0), so that it always fits the mixer's integer scale.
float validVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}
} // namespace

void Audio::setMasterVolume(float volume) {
    volume = validVolume(volume);
    master_volume = volume;
    if (with_audio) {
        // The fraction is cut off: 0.3 gives step 38 of 128, which `masterVolume` reads back as
        // 0.296875.
        Mix_Volume(-1, static_cast<int>(volume * 128.0f));
    }
}

float Audio::musicVolume() const {
    return with_audio ? static_cast<float>(Mix_VolumeMusic(-1)) * 0.0078125f : music_volume;
}

void Audio::setMusicVolume(float volume) {
    volume = validVolume(volume);
    music_volume = volume;
    if (with_audio) {
        Mix_VolumeMusic(static_cast<int>(volume * 128.0f));
    }
}
