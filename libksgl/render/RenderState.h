#pragma once
// The render layer's part of the running game's context: the graphics device the graphics-device
// operations draw on, the window's device when the application made one, and the current renderer.

#include <memory>

#include "core/KSContext.h"
#include "core/KSObject.h"

class GraphicsDevice;
class Render;

class RenderState : public KSContextPart {
public:
    static constexpr int kRank = kRenderRank;
    // Looked up on every call of the graphics-device operations, so the part is remembered while it
    // exists instead of being found in the context each time.
    static RenderState& current() { return live != nullptr ? *live : make(); }

    RenderState();

    // The renderer goes first, then the device it draws on.
    ~RenderState() override;

    // The device of the graphics-device operations (not owned; nullptr for none).
    GraphicsDevice* device = nullptr;
    // The device made for the window (or off screen) by the application, owned here.
    std::unique_ptr<GraphicsDevice> owned_device;
    // The renderer of the running game (made with the first window).
    Ref<Render> render;
    // The device layer's one-time start-up has run (Render::init).
    bool device_layer_ready = false;
    // Whether devices made from now on pace their presentation (GraphicsDevice::setDefaultPacing).
    bool default_pacing = true;

private:
    static RenderState& make();
    static inline RenderState* live = nullptr; // the context's part while it exists
};
