#pragma once
// Planar buffer of float samples: one vector per channel, all the same length. Full scale is ±1.

#include <cassert>
#include <cstddef>
#include <vector>

namespace sfx {

class AudioBuffer {
public:
    AudioBuffer() = default;
    AudioBuffer(int channels, std::size_t frames) : data_(static_cast<std::size_t>(channels)) {
        for (auto& c : data_)
            c.assign(frames, 0.0f);
    }

    int channels() const { return static_cast<int>(data_.size()); }
    std::size_t frames() const { return data_.empty() ? 0 : data_[0].size(); }
    bool empty() const { return frames() == 0; }

    float* data(int channel) { return data_[static_cast<std::size_t>(channel)].data(); }
    const float* data(int channel) const { return data_[static_cast<std::size_t>(channel)].data(); }
    float& at(int channel, std::size_t frame) {
        assert(frame < frames());
        return data_[static_cast<std::size_t>(channel)][frame];
    }
    float at(int channel, std::size_t frame) const {
        assert(frame < frames());
        return data_[static_cast<std::size_t>(channel)][frame];
    }

    // Changes the length; new frames are silent.
    void resize(std::size_t frames) {
        for (auto& c : data_)
            c.resize(frames, 0.0f);
    }

private:
    std::vector<std::vector<float>> data_;
};

} // namespace sfx
