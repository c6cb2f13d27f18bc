#include "platform/SoftDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "core/KSAssert.h"

namespace {

// round(a × b ÷ 255) for a, b in 0…255, exactly.
inline std::uint32_t mul255(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Per-channel blend of two packed pixels with a weight w in 0…256 (w = 0 gives a, 256 gives b).
inline std::uint32_t lerpPixel(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    std::uint32_t iw = 256 - w;
    std::uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

inline std::uint32_t modulate(std::uint32_t texel, std::uint32_t argb) {
    return (mul255(texel >> 24, argb >> 24) << 24) |
           (mul255((texel >> 16) & 0xFF, (argb >> 16) & 0xFF) << 16) |
           (mul255((texel >> 8) & 0xFF, (argb >> 8) & 0xFF) << 8) | mul255(texel & 0xFF, argb & 0xFF);
}

// The source over the frame pixel by the source's alpha (1…255), rounded once per channel; the frame
// stays opaque.
inline std::uint32_t blend(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24;
    if (a == 255) {
        return src;
    }
    const std::uint32_t ia = 255 - a;
    // Red and blue side by side in 16-bit lanes (each at most 255 × 255), then green alone.
    std::uint32_t rb = (src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * ia + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
}

// Bilinear sample of the 2 × 2 texels at row0[ix], row0[ix + 1], row1[ix], row1[ix + 1] with 8-bit
// weights, the same arithmetic as lerpPixel (rows first, then columns, truncating), in SSE2.
inline std::uint32_t bilinearSSE(const std::uint32_t* row0, const std::uint32_t* row1, std::uint32_t wx,
                                 std::uint32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)), zero);
    // Horizontal first, as lerpPixel does: left and right texel of each row.
    const __m128i wxs = _mm_set1_epi16(static_cast<short>(wx));
    const __m128i iwxs = _mm_set1_epi16(static_cast<short>(256 - wx));
    const __m128i top_h = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(top, iwxs), _mm_mullo_epi16(_mm_srli_si128(top, 8), wxs)), 8);
    const __m128i bottom_h = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(bottom, iwxs), _mm_mullo_epi16(_mm_srli_si128(bottom, 8), wxs)), 8);
    const __m128i wys = _mm_set1_epi16(static_cast<short>(wy));
    const __m128i iwys = _mm_set1_epi16(static_cast<short>(256 - wy));
    const __m128i mixed =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top_h, iwys), _mm_mullo_epi16(bottom_h, wys)), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}

// Pixel index range [first, last] of the row or column whose centres c satisfy lo ≤ c < hi.
inline void coveredRange(float lo, float hi, int limit, int& first, int& last) {
    first = std::max(0, static_cast<int>(std::ceil(lo)));
    last = std::min(limit - 1, static_cast<int>(std::ceil(hi)) - 1);
}

} // namespace

SoftDevice::SoftDevice(bool windowed) : windowed(windowed) {}

SoftDevice::~SoftDevice() = default;

bool SoftDevice::setVideoMode(int width, int height, bool fullscreen) {
    if (!windowed) {
        return true;
    }
    Uint32 flags = SDL_SWSURFACE | (fullscreen ? SDL_FULLSCREEN : 0u);
    SDL_Surface* mode = SDL_SetVideoMode(width, height, 32, flags);
    if (mode == nullptr) {
        return false;
    }
    surface = mode;
    must_present = true;
    return true;
}

bool SoftDevice::resetDevice() {
    int width = static_cast<int>(backBufferWidth());
    int height = static_cast<int>(backBufferHeight());
    if (width != frame_width || height != frame_height) {
        frame_width = width;
        frame_height = height;
        frame.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    }
    return true;
}

D3DTexture SoftDevice::makeTexture(std::uint32_t size) {
    if (size == 0 || size > 8192) {
        return kNoTexture;
    }
    D3DTexture handle;
    if (!free_handles.empty()) {
        handle = free_handles.back();
        free_handles.pop_back();
    } else {
        textures.emplace_back();
        handle = static_cast<D3DTexture>(textures.size());
    }
    SoftTexture& texture = textures[handle - 1];
    texture.size = size;
    texture.texels.assign(static_cast<std::size_t>(size) * size, 0u);
    return handle;
}

void SoftDevice::destroyTexture(D3DTexture texture) {
    if (findTexture(texture) == nullptr) {
        return;
    }
    SoftTexture& entry = textures[texture - 1];
    entry.size = 0;
    entry.texels.clear();
    entry.texels.shrink_to_fit();
    free_handles.push_back(texture);
}

const SoftDevice::SoftTexture* SoftDevice::findTexture(D3DTexture texture) const {
    if (texture == kNoTexture || texture > textures.size() || textures[texture - 1].size == 0) {
        return nullptr;
    }
    return &textures[texture - 1];
}

std::uint32_t SoftDevice::textureSize(D3DTexture texture) const {
    const SoftTexture* t = findTexture(texture);
    return t ? t->size : 0;
}

void SoftDevice::downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left,
                                std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    const SoftTexture* found = findTexture(texture);
    KS_ASSERT(found != nullptr && "downloadTexels: readTexels checks the handle first");
    if (found == nullptr) {
        return;
    }
    const SoftTexture& t = *found;
    for (std::uint32_t y = top; y < bottom; ++y) {
        std::memcpy(data, &t.texels[static_cast<std::size_t>(y) * t.size + left],
                    static_cast<std::size_t>(right - left) * 4);
        data += right - left;
    }
}

void SoftDevice::uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left,
                              std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    KS_ASSERT(findTexture(texture) != nullptr && "uploadTexels: writeTexels checks the handle first");
    if (findTexture(texture) == nullptr) {
        return;
    }
    SoftTexture& t = textures[texture - 1];
    for (std::uint32_t y = top; y < bottom; ++y) {
        std::memcpy(&t.texels[static_cast<std::size_t>(y) * t.size + left], data,
                    static_cast<std::size_t>(right - left) * 4);
        data += right - left;
    }
}

void SoftDevice::clearFrame() {
    std::fill(frame.begin(), frame.end(), 0xFF000000u);
}

void SoftDevice::clearBox(const PixelBox& box) {
    for (int y = box.y0; y <= box.y1; ++y) {
        auto row = frame.begin() + static_cast<std::ptrdiff_t>(y) * frame_width;
        std::fill(row + box.x0, row + box.x1 + 1, 0xFF000000u);
    }
}

void SoftDevice::renderQuads(const DeviceQuad* quads, std::size_t count) {
    const PixelBox whole{0, 0, frame_width - 1, frame_height - 1};
    for (std::size_t i = 0; i < count; ++i) {
        rasterize(quads[i], whole);
    }
}

SoftDevice::PixelBox SoftDevice::bounds(const DeviceQuad& q) const {
    return quadBounds(q, frame_width, frame_height);
}

void SoftDevice::renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) {
    // Only the places that changed are drawn again; the rest of the frame stays as it was.
    std::vector<PixelBox>& dirty = dirty_boxes;
    if (!changedBoxes(now, before, frame_width, frame_height, dirty, box_work)) {
        clearFrame();
        renderQuads(now.data(), now.size());
        return;
    }
    for (const PixelBox& d : dirty) {
        clearBox(d);
    }
    for (const DeviceQuad& q : now) {
        const PixelBox b = bounds(q);
        for (const PixelBox& d : dirty) {
            if (b.x0 <= d.x1 && d.x0 <= b.x1 && b.y0 <= d.y1 && d.y0 <= b.y1) {
                rasterize(q, d);
            }
        }
    }
}

namespace {

// What the rows of one quad need: the quad as the image of the unit square, P = P0 + s·(P1 − P0) +
// t·(P3 − P0), inverted into s and t as linear functions of the window point (s = s_0 + s_dx·x +
// s_dy·y), the texture coordinates along s and t, and the pixel rows and columns it may cover.
struct QuadRaster {
    std::uint32_t argb;
    bool white;        // an opaque white vertex colour leaves texels as they are
    bool axis_aligned; // a rectangle on screen (no rotation, or a quarter turn) covers its bounding box
    double s_dx, s_dy, s_0, t_dx, t_dy, t_0;
    // Texture coordinates in texels, shifted by half a texel so that integer positions are texel centres.
    double u_s, u_t, u_0, v_s, v_t, v_0;
    const std::uint32_t* texels; // nullptr: untextured
    std::size_t pitch;
    int last_texel;
    int row_first, row_last, col_first, col_last;
};

// Sets up the raster of a quad within `clip`; false when it covers no pixel.
bool prepareQuad(const DeviceQuad& q, const std::uint32_t* texels, std::uint32_t texture_size,
                 int frame_width, int frame_height, int clip_x0, int clip_y0, int clip_x1, int clip_y1,
                 QuadRaster& r) {
    r.argb = q.argb;
    const float ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
    const float fx = q.x[3] - q.x[0], fy = q.y[3] - q.y[0];
    const float det = ex * fy - ey * fx;
    if (det == 0.0f || !std::isfinite(det)) {
        return false;
    }
    const double inv = 1.0 / static_cast<double>(det);
    r.s_dx = fy * inv;
    r.s_dy = -fx * inv;
    r.t_dx = -ey * inv;
    r.t_dy = ex * inv;
    r.s_0 = -(q.x[0] * r.s_dx + q.y[0] * r.s_dy);
    r.t_0 = -(q.x[0] * r.t_dx + q.y[0] * r.t_dy);

    const float min_y = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float max_y = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float min_x = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float max_x = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    coveredRange(min_y, max_y, frame_height, r.row_first, r.row_last);
    coveredRange(min_x, max_x, frame_width, r.col_first, r.col_last);
    r.row_first = std::max(r.row_first, clip_y0);
    r.row_last = std::min(r.row_last, clip_y1);
    r.col_first = std::max(r.col_first, clip_x0);
    r.col_last = std::min(r.col_last, clip_x1);
    if (r.row_first > r.row_last || r.col_first > r.col_last) {
        return false;
    }
    r.axis_aligned = (ey == 0.0f && fx == 0.0f) || (ex == 0.0f && fy == 0.0f);

    const double size = texels != nullptr ? static_cast<double>(texture_size) : 0.0;
    r.u_s = (q.u[1] - q.u[0]) * size;
    r.u_t = (q.u[3] - q.u[0]) * size;
    r.u_0 = q.u[0] * size - 0.5;
    r.v_s = (q.v[1] - q.v[0]) * size;
    r.v_t = (q.v[3] - q.v[0]) * size;
    r.v_0 = q.v[0] * size - 0.5;
    r.white = q.argb == 0xFFFFFFFFu;
    r.last_texel = texels != nullptr ? static_cast<int>(texture_size) - 1 : 0;
    r.texels = texels;
    r.pitch = texels != nullptr ? texture_size : 0;
    return true;
}

// The pixels [first, last] of row j that the quad covers; false when none.
bool rowSpan(const QuadRaster& r, int j, int& first, int& last) {
    if (r.axis_aligned) {
        first = r.col_first;
        last = r.col_last;
        return true;
    }
    // Solve 0 ≤ s < 1 and 0 ≤ t < 1 for x along this row.
    const double yj = j;
    double lo = -1e30, hi = 1e30;
    auto clip = [&](double base, double slope) {
        if (slope > 0) {
            lo = std::max(lo, -base / slope);
            hi = std::min(hi, (1.0 - base) / slope);
        } else if (slope < 0) {
            lo = std::max(lo, (1.0 - base) / slope);
            hi = std::min(hi, -base / slope);
        } else if (base < 0.0 || base >= 1.0) {
            hi = lo - 1.0;
        }
    };
    clip(r.s_0 + r.s_dy * yj, r.s_dx);
    clip(r.t_0 + r.t_dy * yj, r.t_dx);
    if (hi <= lo) {
        return false;
    }
    first = std::max(r.col_first, static_cast<int>(std::ceil(lo)));
    last = std::min(r.col_last, static_cast<int>(std::ceil(hi)) - 1);
    return first <= last;
}

// An untextured span: the vertex colour, blended unless opaque.
void fillSpan(std::uint32_t* out, int first, int last, std::uint32_t argb) {
    if ((argb >> 24) == 255) {
        std::fill(out + first, out + last + 1, argb | 0xFF000000u);
        return;
    }
    for (int i = first; i <= last; ++i) {
        out[i] = blend(argb, out[i]);
    }
}

// A textured span of row j: bilinear texels (clamped at the texture's edges), modulated by the vertex
// colour, alpha-tested and blended.
void drawTexturedSpan(const QuadRaster& r, std::uint32_t* out, int j, int first, int last) {
    // s and t at the first pixel of the span, then constant steps per pixel, in 16.16 texels.
    const double yj = j;
    const double s_first = r.s_0 + r.s_dx * first + r.s_dy * yj;
    const double t_first = r.t_0 + r.t_dx * first + r.t_dy * yj;
    std::int64_t u = std::llround((r.u_0 + r.u_s * s_first + r.u_t * t_first) * 65536.0);
    std::int64_t v = std::llround((r.v_0 + r.v_s * s_first + r.v_t * t_first) * 65536.0);
    const std::int64_t du = std::llround((r.u_s * r.s_dx + r.u_t * r.t_dx) * 65536.0);
    const std::int64_t dv = std::llround((r.v_s * r.s_dx + r.v_t * r.t_dx) * 65536.0);
    const std::int64_t u_last = u + du * (last - first);
    const std::int64_t v_last = v + dv * (last - first);
    const bool inside = std::min(u, u_last) >= 0 && std::min(v, v_last) >= 0 &&
                        (std::max(u, u_last) >> 16) < r.last_texel &&
                        (std::max(v, v_last) >> 16) < r.last_texel;
    if (inside && dv == 0) {
        // The common case: a row of texels across the span, no clamping, one pair of texel rows.
        const std::uint32_t wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
        const std::uint32_t* row0 = r.texels + static_cast<std::size_t>(v >> 16) * r.pitch;
        const std::uint32_t* row1 = row0 + r.pitch;
        for (int i = first; i <= last; ++i, u += du) {
            const std::size_t ix = static_cast<std::size_t>(u >> 16);
            const std::uint32_t wx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
            std::uint32_t texel;
            if ((wx | wy) == 0) {
                texel = row0[ix];
            } else if (wy == 0) {
                texel = lerpPixel(row0[ix], row0[ix + 1], wx);
            } else {
                texel = bilinearSSE(row0 + ix, row1 + ix, wx, wy);
            }
            if (!r.white) {
                texel = modulate(texel, r.argb);
            }
            if ((texel >> 24) != 0) {
                out[i] = blend(texel, out[i]);
            }
        }
        return;
    }
    for (int i = first; i <= last; ++i, u += du, v += dv) {
        const int ix = static_cast<int>(u >> 16);
        const int iy = static_cast<int>(v >> 16);
        const std::uint32_t wx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
        const std::uint32_t wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
        const int x0 = std::clamp(ix, 0, r.last_texel), x1 = std::clamp(ix + 1, 0, r.last_texel);
        const int y0 = std::clamp(iy, 0, r.last_texel), y1 = std::clamp(iy + 1, 0, r.last_texel);
        const std::uint32_t* row0 = r.texels + static_cast<std::size_t>(y0) * r.pitch;
        std::uint32_t texel;
        if ((wx | wy) == 0) {
            texel = row0[x0];
        } else {
            const std::uint32_t* row1 = r.texels + static_cast<std::size_t>(y1) * r.pitch;
            texel = lerpPixel(lerpPixel(row0[x0], row0[x1], wx), lerpPixel(row1[x0], row1[x1], wx), wy);
        }
        if (!r.white) {
            texel = modulate(texel, r.argb);
        }
        if ((texel >> 24) == 0) {
            continue; // alpha test: fully transparent leaves the frame alone
        }
        out[i] = blend(texel, out[i]);
    }
}

} // namespace

void SoftDevice::rasterize(const DeviceQuad& q, const PixelBox& clip) {
    if (frame.empty()) {
        return;
    }
    const SoftTexture* texture = findTexture(q.texture);
    if (texture == nullptr && (q.argb >> 24) == 0) {
        return; // fully transparent and untextured: no pixel passes the alpha test
    }
    QuadRaster r;
    if (!prepareQuad(q, texture ? texture->texels.data() : nullptr, texture ? texture->size : 0, frame_width,
                     frame_height, clip.x0, clip.y0, clip.x1, clip.y1, r)) {
        return;
    }
    for (int j = r.row_first; j <= r.row_last; ++j) {
        int first, last;
        if (!rowSpan(r, j, first, last)) {
            continue;
        }
        std::uint32_t* out = &frame[static_cast<std::size_t>(j) * static_cast<std::size_t>(frame_width)];
        if (r.texels == nullptr) {
            fillSpan(out, first, last, r.argb);
        } else {
            drawTexturedSpan(r, out, j, first, last);
        }
    }
}

void SoftDevice::present() {
    if (surface == nullptr || frame.empty()) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    const int width = std::min(frame_width, surface->w);
    const int height = std::min(frame_height, surface->h);
    const SDL_PixelFormat* format = surface->format;
    const bool same_layout = format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u &&
                             format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source =
            &frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_width)];
        auto* row =
            static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        if (same_layout) {
            std::memcpy(row, source, static_cast<std::size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            Uint32 pixel = SDL_MapRGB(surface->format, static_cast<Uint8>(source[x] >> 16),
                                      static_cast<Uint8>(source[x] >> 8), static_cast<Uint8>(source[x]));
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * format->BytesPerPixel, &pixel,
                        format->BytesPerPixel);
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}

bool SoftDevice::readFrame(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (frame.empty()) {
        return false;
    }
    pixels = frame;
    width = frame_width;
    height = frame_height;
    return true;
}
