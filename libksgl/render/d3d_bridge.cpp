/*
 * Forwards device operations to the GraphicsDevice held by the current RenderState and turns its
 * bool results into 1 or 0. The device is looked up anew on every call, so a change through
 * setD3DDevice, or of the current RenderState, takes effect from the next call on. setD3DDevice
 * has to come first: until then beginD3D returns 0 and the drawing calls do nothing.
 */
#include "render/d3d_bridge.h"

#include "render/RenderState.h"

namespace {
// The running game's current device (or none).
GraphicsDevice* device() {
    return RenderState::current().device;
}
} // namespace

void setD3DDevice(GraphicsDevice* d) {
    RenderState::current().device = d;
}
GraphicsDevice* currentD3DDevice() {
    return device();
}

int initD3D() {
    return device() ? 1 : 0;
}

void setD3DDeviceParameters(std::uint32_t w, std::uint32_t h, int) {
    if (GraphicsDevice* d = device()) {
        d->setDeviceParameters(w, h);
    }
}

// Asks the device already set to create itself at w × h. No GraphicsDevice object is made here, so
// without one the result is 0. The last argument is ignored.
int createD3DDevice(std::uint32_t w, std::uint32_t h, int) {
    GraphicsDevice* d = device();
    return d && d->createDevice(w, h) ? 1 : 0;
}

int setD3DOrtho(float l, float r, float b, float t) {
    GraphicsDevice* d = device();
    return d && d->setOrtho(l, r, b, t) ? 1 : 0;
}

int beginD3D() {
    GraphicsDevice* d = device();
    return d && d->begin() ? 1 : 0;
}

int endD3D() {
    if (GraphicsDevice* d = device()) {
        d->end();
    }
    // Unlike beginD3D this reports 1 even without a device, so the result does not tell whether a
    // frame was ended.
    return 1;
}

D3DTexture createD3DTexture(std::uint32_t size) {
    GraphicsDevice* d = device();
    return d ? d->createTexture(size) : kNoTexture;
}

// The handle goes to whichever device is current now, so release a texture while the device that
// made it is still current.
void releaseD3DTexture(D3DTexture texture) {
    if (GraphicsDevice* d = device()) {
        d->releaseTexture(texture);
    }
}

void setD3DTexture(D3DTexture texture, float tleft, float ttop, float tright, float tbottom) {
    if (GraphicsDevice* d = device()) {
        d->setTexture(texture, tleft, ttop, tright, tbottom);
    }
}

void setD3DColor(std::uint32_t argb) {
    if (GraphicsDevice* d = device()) {
        d->setColor(argb);
    }
}

void drawD3DRect(float left, float top, float right, float bottom, std::uint32_t argb) {
    if (GraphicsDevice* d = device()) {
        d->drawRect(left, top, right, bottom, argb);
    }
}

KSMatrix getD3DWorldMatrix() {
    GraphicsDevice* d = device();
    return d ? d->worldMatrix() : KSIdentityMatrix();
}

void setD3DWorldMatrix(const KSMatrix& m) {
    if (GraphicsDevice* d = device()) {
        d->setWorldMatrix(m);
    }
}

void multD3DWorldMatrix(const KSMatrix& m) {
    if (GraphicsDevice* d = device()) {
        d->multWorldMatrix(m);
    }
}

int getD3DTextureData(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) {
    GraphicsDevice* d = device();
    return d && d->readTexels(texture, data, left, top, right, bottom) ? 1 : 0;
}

int setD3DTextureData(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) {
    GraphicsDevice* d = device();
    return d && d->writeTexels(texture, data, left, top, right, bottom) ? 1 : 0;
}

int releaseD3D() {
    return 1;
}
