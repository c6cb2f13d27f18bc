/*
 * Sets and clears the shortcut to the live render state, and tears down renderer and device in
 * order.
 */
#include "render/RenderState.h"

#include "render/GraphicsDevice.h"
#include "render/Render.h"

RenderState& RenderState::make() {
    return KSContext::current().part<RenderState>();
}

RenderState::RenderState() {
    live = this;
}

RenderState::~RenderState() {
    render.reset();
    device = nullptr;
    owned_device.reset();
    live = nullptr;
}
