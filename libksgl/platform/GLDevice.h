#pragma once
// The OpenGL device: OpenGL 1.x fixed function through SDL's OpenGL video mode, with vertical
// synchronisation requested. A video-mode change may give a new GL context: the device then re-creates
// every texture behind its handle (the renderer writes their contents back).
//
// A frame that changed only in places is drawn only in those places. Where GLX offers
// GLX_MESA_copy_sub_buffer, the back buffer is never swapped: it keeps the last frame, the changed places
// are drawn over it and only they are copied to the window. Elsewhere the device keeps a copy of the
// last frame in a texture, draws it back as one quad, draws the changed places over it and swaps.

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

    // Whether frames are presented by copying the changed places of a kept back buffer to the window
    // (GLX_MESA_copy_sub_buffer) rather than by swapping. `allowPresentInPlaces(false)` makes the device
    // swap whole frames even where it could copy places (a comparison in tests and measurements).
    bool presentsInPlaces() const { return copy_sub_buffer != nullptr && present_in_places_allowed; }
    void allowPresentInPlaces(bool allowed) { present_in_places_allowed = allowed; }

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
    void clearFrame() override;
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
    // Looks up GLX_MESA_copy_sub_buffer for the window of the current context (after a mode change).
    void findCopySubBuffer();
    void drawQuads(const DeviceQuad* quads, std::size_t count);
    // Copies the frame just drawn into `frame_copy` (made on first use).
    void keepFrame(const std::vector<PixelBox>* boxes);
    // Draws the quads of `now` that meet each of `dirty_boxes` over black, clipped to the box.
    void drawChangedPlaces(const std::vector<DeviceQuad>& now, int width, int height);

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
    std::vector<PendingBox> box_work;
    // GLX_MESA_copy_sub_buffer's entry point and the window it copies to, when the display offers it.
    void (*copy_sub_buffer)() = nullptr;
    void* glx_display = nullptr;
    unsigned long glx_drawable = 0;
    bool present_in_places_allowed = true;
    bool swapped_in_mode = false;
    // Presenting in places: the back buffer holds the frame last presented, and what the next present
    // copies (the whole window, or `dirty_boxes`).
    bool back_holds_frame = false;
    bool present_whole = true;
};
