/*
 * Only a size is remembered for each handle, which is enough to answer size queries.
 */
#include "platform/NullDevice.h"

#include <algorithm>

D3DTexture NullDevice::makeTexture(std::uint32_t size) {
    if (size == 0) {
        return kNoTexture;
    }
    texture_sizes[next_handle] = size;
    return next_handle++;
}

std::uint32_t NullDevice::textureSize(D3DTexture texture) const {
    auto it = texture_sizes.find(texture);
    return it == texture_sizes.end() ? 0 : it->second;
}

void NullDevice::downloadTexels(D3DTexture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                                std::uint32_t right, std::uint32_t bottom) {
    // Boxes are packed without row gaps, so one 3 wide and 2 high fills 6 values with zero.
    std::fill(data, data + static_cast<std::size_t>(right - left) * (bottom - top), 0u);
}
