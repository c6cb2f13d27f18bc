#include "render/d3d_bridge.h"

namespace {
GraphicsDevice* device = nullptr;
}

void setD3DDevice(GraphicsDevice* d) { device = d; }
GraphicsDevice* currentD3DDevice() { return device; }

int initD3D() { return device ? 1 : 0; }

void setD3DDeviceParameters(std::uint32_t w, std::uint32_t h, int) {
    if (device) {
        device->setDeviceParameters(w, h);
    }
}

int createD3DDevice(std::uint32_t w, std::uint32_t h, int) { return device && device->createDevice(w, h) ? 1 : 0; }

int setD3DOrtho(float l, float r, float b, float t) { return device && device->setOrtho(l, r, b, t) ? 1 : 0; }

int beginD3D() { return device && device->begin() ? 1 : 0; }

int endD3D() {
    if (device) {
        device->end();
    }
    return 1;
}

D3DTexture createD3DTexture(std::uint32_t size) { return device ? device->createTexture(size) : kNoTexture; }

void releaseD3DTexture(D3DTexture texture) {
    if (device) {
        device->releaseTexture(texture);
    }
}

void setD3DTexture(D3DTexture texture, float tleft, float ttop, float tright, float tbottom) {
    if (device) {
        device->setTexture(texture, tleft, ttop, tright, tbottom);
    }
}

void setD3DColor(std::uint32_t argb) {
    if (device) {
        device->setColor(argb);
    }
}

void drawD3DRect(float left, float top, float right, float bottom, std::uint32_t argb) {
    if (device) {
        device->drawRect(left, top, right, bottom, argb);
    }
}

KSMatrix getD3DWorldMatrix() { return device ? device->worldMatrix() : KSIdentityMatrix(); }

void setD3DWorldMatrix(const KSMatrix& m) {
    if (device) {
        device->setWorldMatrix(m);
    }
}

void multD3DWorldMatrix(const KSMatrix& m) {
    if (device) {
        device->multWorldMatrix(m);
    }
}

int getD3DTextureData(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) {
    return device && device->readTexels(texture, data, left, top, right, bottom) ? 1 : 0;
}

int setD3DTextureData(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) {
    return device && device->writeTexels(texture, data, left, top, right, bottom) ? 1 : 0;
}

int releaseD3D() { return 1; }
