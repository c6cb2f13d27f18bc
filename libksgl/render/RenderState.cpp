#include "render/RenderState.h"

#include "render/GraphicsDevice.h"
#include "render/Render.h"

RenderState& RenderState::current() {
    return KSContext::current().part<RenderState>();
}

RenderState::~RenderState() {
    render.reset();
    device = nullptr;
    owned_device.reset();
}
