/*
 * Meets the GraphicsDevice interface with bookkeeping alone: making a texture records its size
 * under a new handle, destroying it erases that entry, and the upload, drawing and present hooks
 * do nothing.
 */
#pragma once
// A device that keeps textures but draws nothing: for tests and tools that only need the engine's logic.

#include <map>
#include <vector>

#include "render/GraphicsDevice.h"

class NullDevice : public GraphicsDevice {
public:
    Kind kind() const override { return Kind::Null; }
    const char* name() const override { return "null"; }
    bool setVideoMode(int, int, bool) override { return true; }
    // False reports that there is no frame to read; the output arguments are left untouched.
    bool readFrame(std::vector<std::uint32_t>&, int&, int&) override { return false; }

protected:
    D3DTexture makeTexture(std::uint32_t size) override;
    void destroyTexture(D3DTexture texture) override { texture_sizes.erase(texture); }
    std::uint32_t textureSize(D3DTexture texture) const override;
    void downloadTexels(D3DTexture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                        std::uint32_t right, std::uint32_t bottom) override;
    // Uploaded texels are dropped, so a later download gives zeros.
    void uploadTexels(D3DTexture, const std::uint32_t*, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t) override {}
    void clearFrame() override {}
    void renderQuads(const DeviceQuad*, std::size_t) override {}
    void present() override {}

private:
    std::map<D3DTexture, std::uint32_t> texture_sizes;
    D3DTexture next_handle = 1;
};
