#pragma once
// The graphics device: the only code that talks to the graphics hardware (or stands in for it). It
// draws one kind of primitive, a quad of four vertices textured by at most one square 32-bit texture
// and coloured by one colour, with alpha blending, in a 2-D orthographic projection.
//
// Per-pixel rule (every implementation): colour = texel × vertex colour and alpha = texel alpha × vertex
// alpha, per channel on a 0…1 scale (no texture: the vertex colour); a result with alpha 0 leaves the
// pixel alone; otherwise it is blended over the frame: result × alpha + frame × (1 − alpha). Textures are
// sampled bilinearly and clamped at their edges. Pixel (i, j) of the window is sampled at window point
// (i, j) (pixel centres on integer coordinates), so an image drawn 1:1 through its texture rectangle
// samples exactly at texel centres and stays crisp.
//
// The class keeps what all devices share (presentation size, projection, world transform, the texture
// coordinates and colour of the next quad); a subclass per implementation does the drawing.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Texture handle: a positive number per live texture, 0 for none. Handles stay valid across video-mode
// changes; a device whose textures are lost with the mode re-creates them behind the same handle.
using D3DTexture = std::uint32_t;
inline constexpr D3DTexture kNoTexture = 0;

// A 4 × 4 matrix of 16 floats, row-major, row-vector convention: (x, y, z, 1) × M; translation in 12–14.
using KSMatrix = std::array<float, 16>;

KSMatrix KSIdentityMatrix();
// a × b: a point goes through a first, then b.
KSMatrix KSMultiplyMatrices(const KSMatrix& a, const KSMatrix& b);

// One quad ready for rasterising: corners in window pixels (left-top, right-top, right-bottom,
// left-bottom of the quad as given), their texture coordinates, the colour and the texture.
struct DeviceQuad {
    float x[4];
    float y[4];
    float u[4];
    float v[4];
    std::uint32_t argb;
    D3DTexture texture;
};

class GraphicsDevice {
public:
    enum class Kind { Soft, GL, Null };

    virtual ~GraphicsDevice();

    virtual Kind kind() const = 0;
    virtual const char* name() const = 0;

    // Sets or changes the video mode. False when SDL refuses it.
    virtual bool setVideoMode(int width, int height, bool fullscreen) = 0;

    // Presentation parameters: the back buffer's size in pixels.
    void setDeviceParameters(std::uint32_t width, std::uint32_t height);
    std::uint32_t backBufferWidth() const { return back_width; }
    std::uint32_t backBufferHeight() const { return back_height; }
    // Makes the device ready to draw into a back buffer of the given size.
    bool createDevice(std::uint32_t width, std::uint32_t height);
    // Applies the presentation parameters and installs the projection: x = l … r across the window,
    // y = t at its top edge and y = b at its bottom edge. Resets the world transform to the identity.
    bool setOrtho(float l, float r, float b, float t);

    // Starts a frame: no texture bound. False when the device cannot draw this frame.
    bool begin();
    // Ends the frame and presents it (at most once per display refresh when pacing is on).
    void end();

    // A new size × size texture (contents undefined until written), or kNoTexture when refused.
    D3DTexture createTexture(std::uint32_t size) { return makeTexture(size); }
    void releaseTexture(D3DTexture texture);
    // Copies texels of the rectangle [left, right) × [top, bottom) out of / into the texture; `data` is
    // row-major with right − left values per row. False for no texture or a rectangle outside it.
    bool readTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                    std::uint32_t right, std::uint32_t bottom);
    bool writeTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                     std::uint32_t right, std::uint32_t bottom);

    // The texture and texture coordinates of the next quads; the vertex colour becomes opaque white.
    void setTexture(D3DTexture texture, float tleft, float ttop, float tright, float tbottom);
    void setColor(std::uint32_t argb);
    // Draws the quad (left, top)–(right, bottom) through the world transform and projection.
    void drawRect(float left, float top, float right, float bottom, std::uint32_t argb);

    const KSMatrix& worldMatrix() const { return world; }
    void setWorldMatrix(const KSMatrix& m) { world = m; }
    // world = m × world: m applies first to a vertex.
    void multWorldMatrix(const KSMatrix& m) { world = KSMultiplyMatrices(m, world); }

    // The last presented frame (or, off screen, the frame drawn so far), 0xAARRGGBB row by row.
    virtual bool readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) = 0;

    // Pacing: present at most once per display refresh (waiting out the rest of a 60 Hz period when the
    // driver gives no vertical synchronisation). On by default; the scripted driver turns it off.
    void setPacing(bool on) { pacing = on; }
    bool isPacing() const { return pacing; }
    // Whether devices made from now on in the running game pace their presentation (on unless a
    // driver turns it off).
    static void setDefaultPacing(bool on);

    // The window's contents were lost (exposed): the next frame must be presented even if it did not change.
    void invalidate() { must_present = true; }

    // Counters for diagnosis: frames presented, and frames whose drawing was identical to the one before
    // and so needed no new picture.
    std::uint64_t presentedFrames() const { return presented_frames; }
    std::uint64_t unchangedFrames() const { return unchanged_frames; }

protected:
    GraphicsDevice();

    // The quads of a frame are collected and drawn at its end (or earlier, before texels change), so that a
    // frame that draws exactly what the previous one drew needs no new picture.
    virtual bool resetDevice() { return true; }
    virtual bool beginFrame() { return true; }
    virtual D3DTexture makeTexture(std::uint32_t size) = 0;
    virtual void destroyTexture(D3DTexture texture) = 0;
    // The texture's edge length, 0 for an unknown handle.
    virtual std::uint32_t textureSize(D3DTexture texture) const = 0;
    virtual void downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left,
                                std::uint32_t top, std::uint32_t right, std::uint32_t bottom) = 0;
    virtual void uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left,
                              std::uint32_t top, std::uint32_t right, std::uint32_t bottom) = 0;
    // Makes the whole frame black: a frame drawn whole starts from it, so that what no quad covers (the
    // bars beside the scene) shows nothing of earlier frames.
    virtual void clearFrame() = 0;
    virtual void renderQuads(const DeviceQuad* quads, std::size_t count) = 0;
    // Draws a frame whose quads differ from the previous frame's only in places; a device that keeps
    // its picture may redraw just those places, each from black. The default draws everything.
    virtual void renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) {
        (void)before;
        clearFrame();
        renderQuads(now.data(), now.size());
    }
    virtual void present() = 0;
    // Draws the quads collected so far; the texels of a texture are about to change.
    void flushQuads();

    // A rectangle of window pixels, bounds included.
    struct PixelBox {
        int x0, y0, x1, y1;
    };
    // A box waiting to join the list of changed places; a piece cut from a larger box is only cut
    // further, never merged again (merging it back would undo the cut, over and over).
    struct PendingBox {
        PixelBox box;
        bool cut;
    };
    // The pixels a quad may touch, held to one pixel outside a window of width × height.
    static PixelBox quadBounds(const DeviceQuad& quad, int width, int height);
    // The places where `now` differs from `before` (old and new places of every quad that changed, by
    // position in the list), as boxes that do not overlap, within a window of width × height. Boxes that
    // overlap or touch are merged when their union is not much larger than they are; otherwise the newer
    // is cut around the older, so that the markers of a bent path stay apart instead of becoming the
    // path's bounding box. Past a limit of boxes or work, the changes become their one bounding box.
    // False when redrawing everything is cheaper (half the window or more).
    static bool changedBoxes(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before,
                             int width, int height, std::vector<PixelBox>& boxes,
                             std::vector<PendingBox>& work);
    // Waits out the rest of the display period when pacing is on.
    void pace();

    std::uint64_t presented_frames = 0;
    std::uint64_t unchanged_frames = 0;
    bool must_present = true;

private:
    std::uint32_t back_width = 0;
    std::uint32_t back_height = 0;
    float o_l = 0, o_r = 1, o_b = 1, o_t = 0;
    KSMatrix world;
    D3DTexture current_tx = kNoTexture;
    float tex_left = 0, tex_top = 0, tex_right = 0, tex_bottom = 0;
    std::uint32_t current_argb = 0xFFFFFFFFu;
    bool pacing = true;
    std::uint32_t last_present_ticks = 0;
    std::uint32_t pace_phase = 0; // which of the three periods of 60 Hz comes next
    std::vector<DeviceQuad> quads;
    std::vector<DeviceQuad> previous_quads;
    std::size_t flushed = 0;
};
