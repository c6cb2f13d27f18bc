#pragma once
// Choosing and making the graphics device: the platform layer knows the devices behind the render
// layer's interface, so the choice is made here.

#include <memory>

#include "render/GraphicsDevice.h"

namespace DeviceFactory {

// The device named by QUILLMOOR_RENDERER ("gl", "soft" or "null"; default "gl"), with its first video
// mode set. When GL cannot start, the software device takes its place. Nullptr only when no video mode
// can be set at all.
std::unique_ptr<GraphicsDevice> createWithVideoMode(int width, int height, bool fullscreen);
// A device of the given kind without a window (tests); its frame is kept in memory.
std::unique_ptr<GraphicsDevice> createOffscreen(GraphicsDevice::Kind kind, int width, int height);

} // namespace DeviceFactory
