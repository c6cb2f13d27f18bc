#include "platform/SoftDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KSAssert.h"

namespace {
// Reaches the device's texel copy directly, past the handle check that its public callers make.
class OpenSoftDevice : public SoftDevice {
public:
    OpenSoftDevice() : SoftDevice(false) {}
    using SoftDevice::downloadTexels;
    using SoftDevice::makeTexture;
};

std::vector<std::string> failures;
void record(const char* condition, const char*, int) {
    failures.emplace_back(condition);
}
} // namespace

TEST(SoftDevice, CopyingTexelsOfAnUnknownTextureIsAProgrammerErrorThatCopiesNothing) {
    OpenSoftDevice device;
    const D3DTexture texture = device.makeTexture(4);
    std::vector<std::uint32_t> out(4, 0x12345678u);
    failures.clear();
    const KSAssertHandler previous = KSSetAssertHandler(record);
    device.downloadTexels(texture, out.data(), 0, 0, 2, 2); // a live texture: no complaint
    device.downloadTexels(texture + 7, out.data(), 0, 0, 2, 2);
    KSSetAssertHandler(previous);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("downloadTexels"), std::string::npos) << failures[0];
    EXPECT_EQ(out, (std::vector<std::uint32_t>(4, 0u))); // the live texture's zeros, nothing after
}
