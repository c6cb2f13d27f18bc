/*
 * Draws the scene as single quads and manages the atlas textures they sample. A frame runs from
 * begin to end; in between, the current colour, image and image part are state that drawRect
 * reads, while the world matrix stays in the device layer. drawRect trims a textured quad to what
 * can show, using the bounds loadImage measured from the bitmap. loadBitmap looks for room in the
 * existing textures before it makes another, and loadImage caches its results under their full
 * path. The atlas can be saved and restored in memory or as files.
 */
#include "render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/DataFolder.h"
#include "core/KSAssert.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "render/RenderState.h"
#include "render/Texture.h"
#include "render/d3d_bridge.h"

namespace {
// A textured quad: its rectangle and the texture coordinates of its edges.
struct TexturedRect {
    float left, top, right, bottom;
    float tleft, ttop, tright, tbottom;
};

// Where [from, to] (fractions of the image) begins and ends within the part [start, start + extent] of
// it, in fractions of that part, ordered and clamped to it. A part drawn mirrored has a negative extent.
void spanWithin(float from, float to, float start, float extent, float& lo, float& hi) {
    // A part without extent cannot be divided by, so it counts as fully covered and is not trimmed
    // along this axis.
    if (extent == 0.0f) {
        lo = 0.0f;
        hi = 1.0f;
        return;
    }
    // For a visible span 0.25 to 0.75 and a part starting at 0.5 with extent 0.5, a is -0.5 and b
    // is 0.5, clamped to 0 and 0.5. With a negative extent a exceeds b, hence the min and max
    // below.
    const float a = (from - start) / extent;
    const float b = (to - start) / extent;
    lo = std::clamp(std::min(a, b), 0.0f, 1.0f);
    hi = std::clamp(std::max(a, b), 0.0f, 1.0f);
}

// Shrinks the quad of the image part `part` to what lies in the image's visible part (both in fractions
// of the image). The corners and the texture coordinates move together, by interpolation, so every pixel
// still covered samples the texture where it did. False when nothing of the part can show.
bool trimToVisible(const KSRect& visible, const KSRect& part, TexturedRect& q) {
    if (visible.origin.x <= 0.0f && visible.origin.y <= 0.0f && visible.size.width >= 1.0f &&
        visible.size.height >= 1.0f) {
        return true; // the whole image can show
    }
    float x0 = 0.0f, x1 = 1.0f, y0 = 0.0f, y1 = 1.0f;
    spanWithin(visible.origin.x, visible.origin.x + visible.size.width, part.origin.x, part.size.width, x0,
               x1);
    spanWithin(visible.origin.y, visible.origin.y + visible.size.height, part.origin.y, part.size.height, y0,
               y1);
    // An empty visible part, or one wholly outside the drawn part, has both ends clamped to the
    // same value.
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    const auto lerp = [](float a, float b, float f) { return a + (b - a) * f; };
    // The whole list is computed from the old q before the assignment, so no edge is interpolated
    // from one already moved. A quad from x 200 to 300 with x0 0.09 and x1 0.21 becomes 209 to
    // 221.
    q = {lerp(q.left, q.right, x0),   lerp(q.top, q.bottom, y0),   lerp(q.left, q.right, x1),
         lerp(q.top, q.bottom, y1),   lerp(q.tleft, q.tright, x0), lerp(q.ttop, q.tbottom, y0),
         lerp(q.tleft, q.tright, x1), lerp(q.ttop, q.tbottom, y1)};
    return true;
}

// The part of a bitmap whose texels are not fully transparent, one texel larger on every side (a
// filtered sample next to it may still take some of it), in the fractions that the images' parts are
// given in: fraction 0 is one texel in from the left (top) edge, fraction 1 one texel in from the right
// (bottom) edge (ImageData::get_abs_trect).
KSRect visiblePartOf(const Bitmap& bitmap) {
    const auto width = static_cast<int>(bitmap.width());
    const auto height = static_cast<int>(bitmap.height());
    const std::uint32_t* pixels = bitmap.getPixels();
    // Without pixels to examine, the whole image counts as visible, so nothing is trimmed by
    // mistake.
    if (pixels == nullptr) {
        return KSMakeRect(0, 0, 1, 1);
    }
    // The box starts inside out: right stays -1 unless some texel has a non-zero alpha, which is
    // the top byte of the pixel.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Tested before the size check below, so that a tiny image that is fully transparent is
    // skipped when drawn as well.
    if (right < 0) {
        return KSMakeRect(0, 0, 0, 0); // nothing shows
    }
    if (width <= 2 || height <= 2) {
        return KSMakeRect(0, 0, 1, 1); // no inner texels to measure from
    }
    // In a bitmap 102 wide with opaque columns 11 to 20, left becomes 10 and right 22. Measured
    // against the 100 inner texels, the part starts at 0.09 and is 0.12 wide. When the margin
    // touches the bitmap's edge the start is slightly negative; spanWithin clamps that.
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 2, width); // one past the last texel
    bottom = std::min(bottom + 2, height);
    const auto w = static_cast<float>(width - 2);
    const auto h = static_cast<float>(height - 2);
    return KSMakeRect(static_cast<float>(left - 1) / w, static_cast<float>(top - 1) / h,
                      static_cast<float>(right - left) / w, static_cast<float>(bottom - top) / h);
}
} // namespace

const Ref<Render>& Render::current() {
    return RenderState::current().render;
}

Ref<Render> Render::init(KSSize render_size, KSSize viewport_size) {
    RenderState& state = RenderState::current();
    // The flag is set before the attempt, so a failed initD3D is logged once and not tried again
    // by a later renderer of the same state.
    if (!state.device_layer_ready) {
        state.device_layer_ready = true;
        if (!initD3D()) {
            KSLog("Error: Can't init D3D");
        }
    }
    auto render = KSMake<Render>();
    render->simulate = false;
    render->render_size = render_size;
    render->viewport_size = viewport_size;
    render->max_texture_size = 1024;
    KSLog("Render init");
    if (!createD3DDevice(static_cast<std::uint32_t>(viewport_size.width),
                         static_cast<std::uint32_t>(viewport_size.height), 0)) {
        KSLog("Error: Can't create D3D device");
    }
    KSLog("D3d device initialized");
    // Room for 64 nested pushes without reallocating; deeper nesting still works.
    render->transform_stack.reserve(64);
    render->color_stack.reserve(64);
    render->setOrtho(render_size, viewport_size);
    KSLog("render initialized");
    return render;
}

Render::~Render() {
    releaseD3D();
}

// Fits the scene into the window at one scale and widens the projection to cover the bars. A scene
// of 800 x 600 in a window of 1920 x 1080 uses 1440 x 1080 of it, so dx is about 133.3 scene units
// on each side and dy is 0. Both sizes must have non-zero width and height, since they are divided
// by.
void Render::setOrtho(KSSize scene, KSSize viewport) {
    render_size = scene;
    viewport_size = viewport;
    const float rw = scene.width, rh = scene.height;
    const float vw_window = viewport.width, vh_window = viewport.height;
    setD3DDeviceParameters(static_cast<std::uint32_t>(vw_window), static_cast<std::uint32_t>(vh_window), 0);
    const float p = rw / rh;
    const float vp = vw_window / vh_window;
    float vw, vh;
    if (vp >= p) {
        vw = p * vh_window;
        vh = vh_window;
    } else {
        vh = vw_window / p;
        vw = vw_window;
    }
    const float dx = 0.5f * (vw_window - vw) * rw / vw;
    const float dy = 0.5f * (vh_window - vh) * rh / vh;
    // The larger y is passed before the smaller one, in keeping with a scene whose y points down.
    setD3DOrtho(-dx, rw + dx, rh + dy, -dy);
}

// Resets what drawRect reads, so no colour, image or mask carries over from the last frame. The
// colour and transform stacks are not cleared here: pushes and pops have to balance.
void Render::begin() {
    current_rects = 0;
    beginD3D();
    current_color = Color{0xFFFFFFFFu};
    current_trect = KSMakeRect(0, 0, 1, 1);
    current_image_data = nullptr;
    current_mask_data = nullptr;
}

void Render::end() {
    // Kept apart from the running count, so lastFrameRects stays steady while the next frame is
    // being counted.
    last_frame_rects = current_rects;
    endD3D();
}

void Render::popColor() {
    KS_ASSERT(!color_stack.empty() && "popColor without a pushColor");
    // Keeps back() off an empty stack should the assertion let execution go on; the colour then
    // stays as it is.
    if (!color_stack.empty()) {
        current_color = Color{color_stack.back()};
        color_stack.pop_back();
    }
}

// The live matrix belongs to the device layer; the stack holds just the saved copies, which pop
// writes back.
void Render::push() {
    transform_stack.push_back(getD3DWorldMatrix());
}

void Render::pop() {
    KS_ASSERT(!transform_stack.empty() && "pop without a push");
    if (!transform_stack.empty()) {
        setD3DWorldMatrix(transform_stack.back());
        transform_stack.pop_back();
    }
}

void Render::identity() {
    setD3DWorldMatrix(KSIdentityMatrix());
}

void Render::multiply(const KSMatrix& m) {
    multD3DWorldMatrix(m);
}

void Render::translate(KSPoint p) {
    // Points are row vectors multiplied from the left, so the offset sits in elements 12 and 13,
    // where translatePoint reads it.
    multiply({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, p.x, p.y, 0, 1});
}

void Render::scale(KSPoint f) {
    multiply({f.x, 0, 0, 0, 0, f.y, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

void Render::rotate(float angle) {
    const float a = static_cast<float>(static_cast<double>(angle) * 0.017453292519943295);
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    // For 90 degrees c is about 0 and s is 1, which takes (1, 0) to (0, 1): downwards on screen,
    // hence clockwise.
    multiply({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

KSPoint Render::translatePoint(KSPoint v) const {
    const KSMatrix w = getD3DWorldMatrix();
    // The point is taken at z 0. The divisor is 1 for a matrix built from translate, scale and
    // rotate alone. After a translation by (10, 20) from identity, (5, 5) gives (15, 25).
    const float d = v.x * w[3] + v.y * w[7] + w[15];
    return {(v.x * w[0] + v.y * w[4] + w[12]) / d, (v.x * w[1] + v.y * w[5] + w[13]) / d};
}

void Render::setImageData(const ImageData* image) {
    current_image_data = image;
    // Without this reset, a part chosen for an earlier image would also crop this one.
    current_trect = KSMakeRect(0, 0, 1, 1);
}

// An extent may be negative: origin 1 with width -1 draws the image mirrored.
void Render::setImageData(const ImageData* image, const KSRect& trect) {
    current_image_data = image;
    current_trect = trect;
}

void Render::drawRect(const KSRect& r) {
    if (simulate) {
        return;
    }
    // Counted ahead of the exits below, so the number includes textured quads that turn out to
    // have nothing to show, but not simulated ones.
    ++current_rects;
    const float left = r.origin.x, top = r.origin.y;
    const float right = r.origin.x + r.size.width, bottom = r.origin.y + r.size.height;
    if (current_image_data == nullptr) {
        setD3DTexture(kNoTexture, 0, 0, 0, 0);
        setD3DColor(current_color.rep);
        drawD3DRect(left, top, right, bottom, current_color.rep);
        return;
    }
    if (current_mask_data != nullptr) {
        return; // masked drawing is not offered
    }
    if (current_image_data->width() == 0 || current_image_data->height() == 0) {
        return; // an image that failed to load has no pixels to show
    }
    // Texture coordinates are computed for the untrimmed part first; trimToVisible then moves them
    // together with the corners.
    const KSRect t = current_image_data->get_abs_trect(current_trect);
    const float tright = t.origin.x + t.size.width, tbottom = t.origin.y + t.size.height;
    TexturedRect q = {left, top, right, bottom, t.origin.x, t.origin.y, tright, tbottom};
    if (!trimToVisible(current_image_data->visiblePart(), current_trect, q)) {
        return; // nothing of this part of the image can show
    }
    const Ref<Texture>& texture = current_image_data->texture();
    setD3DTexture(texture ? texture->ptr() : kNoTexture, q.tleft, q.ttop, q.tright, q.tbottom);
    setD3DColor(current_color.rep);
    drawD3DRect(q.left, q.top, q.right, q.bottom, current_color.rep);
}

Ref<ImageData> Render::loadImage(const std::string& name) {
    std::string path = KSDataPath(name);
    auto cached = imdata_cache.find(path);
    // loadTextures fills the same map, so an image restored from a dump is found here and its file
    // is not read.
    if (cached != imdata_cache.end()) {
        return cached->second;
    }
    Ref<Bitmap> bitmap = Bitmap::initFromFile(path);
    Ref<ImageData> image = loadBitmap(*bitmap);
    // A null image, for which no room was found, is not cached, so the next request tries again. A
    // bitmap of zero size still yields an image, which drawRect skips.
    if (image) {
        // An image from a file keeps its texels: drawing may leave out its transparent margin.
        image->setVisiblePart(visiblePartOf(*bitmap));
        imdata_cache[path] = image;
    }
    return image;
}

// A 100 x 50 bitmap asks for a block of 102 x 52. Placed at (0, 0), its pixels go to (1, 1), and
// the ring of one texel around them keeps neighbours apart.
Ref<ImageData> Render::loadBitmap(const Bitmap& bmp) {
    const KSSize block =
        KSMakeSize(static_cast<float>(bmp.width()) + 2.0f, static_cast<float>(bmp.height()) + 2.0f);
    auto place = [&](const Ref<Texture>& texture) -> Ref<ImageData> {
        KSRect r = texture->allocBlock(block);
        if (KSIsEmptyRect(r)) {
            return nullptr;
        }
        KSRect inner = KSMakeRect(r.origin.x + 1, r.origin.y + 1, r.size.width - 2, r.size.height - 2);
        texture->load(bmp, inner);
        return ImageData::init(texture, inner);
    };
    for (const auto& texture : textures) {
        // Just the width is compared here; a block that is too high is refused by allocBlock.
        if (static_cast<float>(texture->get_size()) < block.width) {
            continue;
        }
        if (block.width < 512.0f && texture->get_size() >= 2048) {
            continue; // small images stay out of very large textures
        }
        if (Ref<ImageData> image = place(texture)) {
            return image;
        }
    }
    // At least 1, because doubling 0 in the loop below would go on for ever.
    std::uint32_t edge = std::max<std::uint32_t>(max_texture_size, 1);
    // Two texels more than the block: a 1024 x 768 image has a block of 1026 x 770 and needs 1028.
    const std::uint32_t needed = std::max(static_cast<std::uint32_t>(block.width + 2.0f),
                                          static_cast<std::uint32_t>(block.height + 2.0f));
    if (needed > edge) {
        // An image larger than an atlas gets a texture of its own size (others may fill what it leaves):
        // the next power of two could be four times as large, a 1024 × 768 picture in 2048 × 2048.
        Ref<Texture> texture = Texture::initWithSize(needed);
        // If the device gives no texture of this exact size, the code falls through to a
        // power-of-two edge.
        if (texture->ptr() != kNoTexture) {
            KSLog("texture of %i x %i for an image of %i x %i", needed, needed, bmp.width(), bmp.height());
            textures.push_back(texture);
            return place(texture);
        }
    }
    // Going from 1024 to a needed 1028 gives 2048. The upper bound stops before a doubling that
    // would overflow 32 bits to 0.
    while (edge < needed && edge < (1u << 31)) {
        edge *= 2;
    }
    Ref<Texture> texture = Texture::initWithSize(edge);
    KSLog("texture of %i x %i", edge, edge);
    textures.push_back(texture);
    return place(texture);
}

// Unlike loadImage, this leaves the visible part whole, so texels written later are not trimmed
// away.
Ref<ImageData> Render::createImage(KSSize size) {
    KSLog("creating empty imdata of size %fx%f", size.width, size.height);
    Ref<Bitmap> bitmap = Bitmap::init_empty(size);
    return loadBitmap(*bitmap);
}

// Images held elsewhere keep their texture alive through their own reference, but such a texture
// is no longer in the list that dumpTextures and restoreTextures walk.
void Render::clearTextures() {
    imdata_cache.clear();
    textures.clear();
}

void Render::dumpTextures() {
    for (const auto& texture : textures) {
        texture->dump();
    }
}

void Render::restoreTextures() {
    for (const auto& texture : textures) {
        texture->restore();
    }
}

// Each texture's handle, in decimal, serves as its key in cache.xml and as its file suffix, which
// is how loadTextures pairs them. Just cached images are listed; others survive as occupied blocks
// in the texture's own dump.
void Render::dumpTextures(const std::string& base) {
    auto root = std::make_shared<PlistDictionary>();
    for (const auto& texture : textures) {
        const std::string key = KSFormat("%i", static_cast<std::int32_t>(texture->ptr()));
        texture->fullDump(base + key);
        auto images = std::make_shared<PlistArray>();
        for (const auto& [name, image] : imdata_cache) {
            if (image->texture() != texture) {
                continue;
            }
            auto entry = std::make_shared<PlistDictionary>();
            const KSRect& r = image->rect();
            entry->set("x", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.origin.x)));
            entry->set("y", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.origin.y)));
            entry->set("w", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.size.width)));
            entry->set("h", static_cast<std::int64_t>(static_cast<std::uint32_t>(r.size.height)));
            entry->set("texture", static_cast<std::int64_t>(texture->ptr()));
            entry->set("name", name);
            images->append(PlistValue(entry));
        }
        root->set(key, PlistValue(images));
    }
    KSLog("ERR: %@", PropertyList::writeFile(PlistValue(root), base + "cache.xml"));
}

void Render::loadTextures(const std::string& base) {
    KSLog("loading textures from dump %@", base + "cache.xml");
    PlistDictionaryRef cache = PropertyList::readDictionary(base + "cache.xml");
    if (!cache) {
        return;
    }
    for (const auto& [key, entries] : *cache) {
        KSLog("loading texture %@", base + key);
        Ref<Texture> texture = Texture::initFromDump(base + key);
        // Added even when no image list follows, so its free space remains open to loadBitmap.
        textures.push_back(texture);
        const PlistArrayRef& list = entries.asArray();
        if (!list) {
            continue;
        }
        for (const PlistValue& entry : *list) {
            const PlistDictionaryRef& d = entry.asDictionary();
            if (!d) {
                continue;
            }
            KSRect r = KSMakeRect(d->get("x").floatValue(), d->get("y").floatValue(),
                                  d->get("w").floatValue(), d->get("h").floatValue());
            // The name is the full path loadImage looks up. The visible part is not in the dump,
            // so a restored image is drawn untrimmed.
            imdata_cache[d->get("name").stringValue()] = ImageData::init(texture, r);
        }
    }
}
