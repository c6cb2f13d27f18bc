#pragma once
// The OpenGL device: OpenGL 1.x fixed function through SDL's OpenGL video mode, with vertical
// synchronisation requested. A video-mode change may give a new GL context: the device then re-creates
// every texture behind its handle (the renderer writes their contents back).

#include <SDL.h>
#include <map>
#include <vector>

#include "render/GraphicsDevice.h"

class GLDevice : public GraphicsDevice {
public:
    GLDevice();
    ~GLDevice() override;

    Kind kind() const override { return Kind::GL; }
    const char* name() const override { return "gl"; }
    bool setVideoMode(int width, int height, bool fullscreen) override;
    bool readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) override;

protected:
    bool resetDevice() override;
    bool beginFrame() override;
    D3DTexture makeTexture(std::uint32_t size) override;
    void destroyTexture(D3DTexture texture) override;
    std::uint32_t textureSize(D3DTexture texture) const override;
    void downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                        std::uint32_t right, std::uint32_t bottom) override;
    void uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                      std::uint32_t right, std::uint32_t bottom) override;
    void renderQuads(const DeviceQuad* quads, std::size_t count) override;
    // Draws the last whole frame back from its copy, then only the places that changed over it.
    void renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) override;
    void present() override;

private:
    struct GLTexture {
        unsigned name = 0;
        std::uint32_t size = 0;
    };

    void createGLTexture(GLTexture& texture);
    void drawQuads(const DeviceQuad* quads, std::size_t count);
    // Copies the frame just drawn into `frame_copy` (made on first use).
    void keepFrame(const std::vector<PixelBox>* boxes);

    SDL_Surface* surface = nullptr;
    std::map<D3DTexture, GLTexture> textures;
    D3DTexture next_handle = 1;
    // A copy of the last frame presented, for frames that change only in places: drawing it back is one
    // plain quad, where drawing the frame again is every layer of it, blended.
    unsigned frame_copy = 0;
    int copy_width = 0;
    int copy_height = 0;
    int copy_texture_width = 0;
    int copy_texture_height = 0;
    bool copy_valid = false;
    std::vector<PixelBox> dirty_boxes;
    std::vector<PixelBox> box_work;
};
