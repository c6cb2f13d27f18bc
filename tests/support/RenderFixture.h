/*
 * Creates an off-screen device, hands it to the global device bridge and builds a Render of the
 * given scene size on it. Tests draw through render and check single pixels with pixel().
 */
#pragma once
// A renderer on an off-screen software device, for drawing and reading back pixels.

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/DeviceFactory.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "render/d3d_bridge.h"

class RenderFixture {
public:
    RenderFixture(KSSize scene, int window_width, int window_height,
                  GraphicsDevice::Kind kind = GraphicsDevice::Kind::Soft)
        : device(DeviceFactory::createOffscreen(kind, window_width, window_height)) {
        device->setPacing(false);
        setD3DDevice(device.get());
        render = Render::init(
            scene, KSMakeSize(static_cast<float>(window_width), static_cast<float>(window_height)));
    }
    ~RenderFixture() {
        // The renderer goes first, while the device still exists; then the bridge drops its plain
        // pointer, before the device member is destroyed.
        render.reset();
        setD3DDevice(nullptr);
    }
    RenderFixture(const RenderFixture&) = delete;
    RenderFixture& operator=(const RenderFixture&) = delete;

    // The frame as drawn so far.
    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        // A position outside the frame fails the test and yields 0 instead of reading past the
        // pixels.
        if (!device->readFrame(pixels, width, height) || x < 0 || y < 0 || x >= width || y >= height) {
            ADD_FAILURE() << "no pixel at " << x << "," << y;
            return 0;
        }
        // Rows follow one another: in a frame 64 wide, (3, 2) is element 2 * 64 + 3 = 131.
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }

    std::unique_ptr<GraphicsDevice> device;
    Ref<Render> render;
};
