#pragma once
// The engine's single drawing interface. Everything drawn is one quad at a time, plain or textured
// with an atlas image, modulated by the current colour, through a stack of transforms. The renderer
// maps the scene's coordinate space uniformly onto the window, centred, with bars on two sides, and
// owns the atlas textures and the cache of loaded images.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"
#include "render/GraphicsDevice.h"

class Bitmap;
class ImageData;
class Texture;

class Render : public KSObject {
public:
    // Creates the renderer for a scene of `render_size` shown in a window of `viewport_size`, on the
    // current graphics device.
    static Ref<Render> init(KSSize render_size, KSSize viewport_size);
    // The running game's renderer (made with its first window), or none.
    static const Ref<Render>& current();
    ~Render() override;

    // Installs the projection for the given scene and window sizes (after every window change).
    void setOrtho(KSSize render_size, KSSize viewport_size);
    KSSize renderSize() const { return render_size; }
    KSSize viewportSize() const { return viewport_size; }

    void begin();
    void end();

    Color color() const { return current_color; }
    void setColor(Color c) { current_color = c; }
    void multColor(Color c) { current_color = KSMultColors(current_color, c); }
    void pushColor() { color_stack.push_back(current_color.rep); }
    void popColor();

    void push();
    void pop();
    void identity();
    void translate(KSPoint p);
    void scale(KSPoint f);
    // Degrees; with y pointing down a positive angle turns clockwise on screen.
    void rotate(float angle);
    // A point of the current drawing space in scene coordinates.
    KSPoint translatePoint(KSPoint v) const;

    // The image of the next quads (none draws plain quads), whole or the part `trect` (in fractions).
    // The renderer does not keep the image alive.
    void setImageData(const ImageData* image);
    void setImageData(const ImageData* image, const KSRect& trect);
    void setMaskData(const ImageData* mask) { current_mask_data = mask; }
    const ImageData* currentImageData() const { return current_image_data; }
    const KSRect& currentTrect() const { return current_trect; }
    void drawRect(const KSRect& r);

    // Drawing into an image is not offered: everything goes straight into the frame.
    void renderToImageData(const ImageData*) {}
    void renderToScreen() {}

    void setSimulate(bool on) { simulate = on; }
    bool isSimulating() const { return simulate; }
    std::uint32_t lastFrameRects() const { return last_frame_rects; }
    std::uint32_t currentRects() const { return current_rects; }
    void setMaxTextureSize(std::uint32_t size) { max_texture_size = size; }
    std::uint32_t maxTextureSize() const { return max_texture_size; }

    // Images and textures.
    // The image of a data file (through the localised path), loaded once and cached by full path.
    Ref<ImageData> loadImage(const std::string& name);
    // Places a bitmap into the atlas with a one-texel border of its own.
    Ref<ImageData> loadBitmap(const Bitmap& bmp);
    // A new transparent image of that size (not cached).
    Ref<ImageData> createImage(KSSize size);
    void clearTextures();
    // Save and restore every texture's contents around a video-mode change.
    void dumpTextures();
    void restoreTextures();
    // The atlas dump files: base + K.png / K.xml per texture and base + "cache.xml".
    void dumpTextures(const std::string& base);
    void loadTextures(const std::string& base);

    const std::vector<Ref<Texture>>& textureList() const { return textures; }
    const std::map<std::string, Ref<ImageData>>& imageCache() const { return imdata_cache; }

private:
    void multiply(const KSMatrix& m);

    KSSize render_size;
    KSSize viewport_size;
    Color current_color{0xFFFFFFFFu};
    const ImageData* current_image_data = nullptr;
    const ImageData* current_mask_data = nullptr;
    KSRect current_trect = KSMakeRect(0, 0, 1, 1);
    std::vector<Ref<Texture>> textures;
    std::map<std::string, Ref<ImageData>> imdata_cache;
    std::vector<std::uint32_t> color_stack;
    std::vector<KSMatrix> transform_stack;
    std::uint32_t max_texture_size = 1024;
    std::uint32_t last_frame_rects = 0;
    std::uint32_t current_rects = 0;
    bool simulate = false;
};
