// Choosing the graphics device.

#include "platform/DeviceFactory.h"

#include <cstdlib>
#include <string>

#include "core/KSLog.h"
#include "platform/GLDevice.h"
#include "platform/NullDevice.h"
#include "platform/SoftDevice.h"

// Each device that sets its mode is returned at once; a failed "gl" or "null" and an unknown name
// all fall through to the software device. SDL video must already be initialised, or the result is
// nullptr.
std::unique_ptr<GraphicsDevice> DeviceFactory::createWithVideoMode(int width, int height, bool fullscreen) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        KSLog("no video: %s", SDL_GetError());
        return nullptr;
    }
    const char* choice = std::getenv("QUILLMOOR_RENDERER");
    // An empty variable counts as unset. Names are compared exactly, so "GL" is unknown.
    std::string wanted = choice && *choice ? choice : "gl";
    std::unique_ptr<GraphicsDevice> device;
    if (wanted == "gl") {
        device = std::make_unique<GLDevice>();
        if (device->setVideoMode(width, height, fullscreen)) {
            return device;
        }
        KSLog("OpenGL video mode failed (%s); using the software renderer", SDL_GetError());
    } else if (wanted == "null") {
        device = std::make_unique<NullDevice>();
        if (device->setVideoMode(width, height, fullscreen)) {
            return device;
        }
    } else if (wanted != "soft") {
        KSLog("unknown renderer '%s'; using the software renderer", wanted);
    }
    // The assignment destroys a device that failed above before the software one sets its mode.
    device = std::make_unique<SoftDevice>(true);
    if (device->setVideoMode(width, height, fullscreen)) {
        return device;
    }
    KSLog("video mode %ix%i failed: %s", width, height, SDL_GetError());
    return nullptr;
}

// Every kind except Null gets a software device. The sizes must not be negative, since the casts
// would turn -1 into 4294967295.
std::unique_ptr<GraphicsDevice> DeviceFactory::createOffscreen(GraphicsDevice::Kind kind, int width,
                                                               int height) {
    std::unique_ptr<GraphicsDevice> device;
    if (kind == GraphicsDevice::Kind::Null) {
        device = std::make_unique<NullDevice>();
    } else {
        device = std::make_unique<SoftDevice>(false);
    }
    device->createDevice(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return device;
}
