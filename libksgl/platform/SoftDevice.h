#pragma once
// The software graphics device: a rasteriser into a 32-bit frame buffer, presented through an SDL
// software surface (or kept in memory when there is no window). It is the renderer of every headless
// run and of machines without OpenGL.

#include <SDL.h>
#include <vector>

#include "render/GraphicsDevice.h"

class SoftDevice : public GraphicsDevice {
public:
    // `windowed`: false keeps the frame in memory only (no SDL video).
    explicit SoftDevice(bool windowed);
    ~SoftDevice() override;

    Kind kind() const override { return Kind::Soft; }
    const char* name() const override { return "soft"; }
    bool setVideoMode(int width, int height, bool fullscreen) override;
    bool readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

    // The frame buffer drawn so far (0xFFRRGGBB), row by row.
    const std::vector<std::uint32_t>& frameBuffer() const { return frame; }

protected:
    bool resetDevice() override;
    D3DTexture makeTexture(std::uint32_t size) override;
    void destroyTexture(D3DTexture texture) override;
    std::uint32_t textureSize(D3DTexture texture) const override;
    void downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                        std::uint32_t right, std::uint32_t bottom) override;
    void uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) override;
    void clearFrame() override;
    void renderQuads(const DeviceQuad* quads, std::size_t count) override;
    // Redraws only the places where this frame's quads differ from the previous frame's.
    void renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) override;
    void present() override;

private:
    struct SoftTexture {
        std::uint32_t size = 0;
        std::vector<std::uint32_t> texels;
    };

    const SoftTexture* findTexture(D3DTexture texture) const;
    PixelBox bounds(const DeviceQuad& quad) const;
    void rasterize(const DeviceQuad& quad, const PixelBox& clip);
    void clearBox(const PixelBox& box);

    bool windowed;
    SDL_Surface* surface = nullptr;
    int frame_width = 0;
    int frame_height = 0;
    std::vector<std::uint32_t> frame;
    std::vector<SoftTexture> textures; // handle h lives at index h − 1
    std::vector<D3DTexture> free_handles;
    std::vector<PixelBox> dirty_boxes; // renderChanges' working lists
    std::vector<PendingBox> box_work;
};
