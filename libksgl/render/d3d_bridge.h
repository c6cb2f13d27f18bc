#pragma once
// The graphics device operations the renderer and the textures call: thin functions over the
// process's current graphics device. Without a device they do nothing and report failure.

#include <cstdint>

#include "render/GraphicsDevice.h"

// Makes `device` the current device (not owned; nullptr for none).
void setD3DDevice(GraphicsDevice* device);
GraphicsDevice* currentD3DDevice();

int initD3D();
void setD3DDeviceParameters(std::uint32_t w, std::uint32_t h, int fs);
int createD3DDevice(std::uint32_t w, std::uint32_t h, int fs);
int setD3DOrtho(float l, float r, float b, float t);
int beginD3D();
int endD3D();
D3DTexture createD3DTexture(std::uint32_t size);
void releaseD3DTexture(D3DTexture texture);
void setD3DTexture(D3DTexture texture, float tleft, float ttop, float tright, float tbottom);
void setD3DColor(std::uint32_t argb);
void drawD3DRect(float left, float top, float right, float bottom, std::uint32_t argb);
KSMatrix getD3DWorldMatrix();
void setD3DWorldMatrix(const KSMatrix& m);
void multD3DWorldMatrix(const KSMatrix& m);
int getD3DTextureData(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom);
int setD3DTextureData(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom);
int releaseD3D();
