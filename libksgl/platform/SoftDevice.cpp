#include "platform/SoftDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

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
    return (mul255(texel >> 24, argb >> 24) << 24) | (mul255((texel >> 16) & 0xFF, (argb >> 16) & 0xFF) << 16) |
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
    const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top_h, iwys), _mm_mullo_epi16(bottom_h, wys)), 8);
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

void SoftDevice::downloadTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                                std::uint32_t right, std::uint32_t bottom) {
    const SoftTexture& t = textures[texture - 1];
    for (std::uint32_t y = top; y < bottom; ++y) {
        std::memcpy(data, &t.texels[static_cast<std::size_t>(y) * t.size + left], (right - left) * 4);
        data += right - left;
    }
}

void SoftDevice::uploadTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left, std::uint32_t top,
                              std::uint32_t right, std::uint32_t bottom) {
    SoftTexture& t = textures[texture - 1];
    for (std::uint32_t y = top; y < bottom; ++y) {
        std::memcpy(&t.texels[static_cast<std::size_t>(y) * t.size + left], data, (right - left) * 4);
        data += right - left;
    }
}

void SoftDevice::renderQuads(const DeviceQuad* quads, std::size_t count) {
    const PixelBox whole{0, 0, frame_width - 1, frame_height - 1};
    for (std::size_t i = 0; i < count; ++i) {
        rasterize(quads[i], whole);
    }
}

SoftDevice::PixelBox SoftDevice::bounds(const DeviceQuad& q) const {
    const float min_x = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float max_x = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float min_y = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float max_y = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto limit = [](float v, int hi) { return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi + 1))); };
    return {limit(std::floor(min_x), frame_width), limit(std::floor(min_y), frame_height),
            limit(std::ceil(max_x), frame_width), limit(std::ceil(max_y), frame_height)};
}

void SoftDevice::renderChanges(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before) {
    // The places that changed: where a quad of this frame differs from the quad at the same position in
    // the previous one, old and new places both.
    std::vector<PixelBox> dirty;
    auto add = [&](PixelBox box) {
        box.x0 = std::max(box.x0, 0);
        box.y0 = std::max(box.y0, 0);
        box.x1 = std::min(box.x1, frame_width - 1);
        box.y1 = std::min(box.y1, frame_height - 1);
        if (box.x0 > box.x1 || box.y0 > box.y1) {
            return;
        }
        // Merge with every box it touches, until none is left to merge.
        bool merged = true;
        while (merged) {
            merged = false;
            for (std::size_t i = 0; i < dirty.size(); ++i) {
                const PixelBox& d = dirty[i];
                if (box.x0 <= d.x1 + 1 && d.x0 <= box.x1 + 1 && box.y0 <= d.y1 + 1 && d.y0 <= box.y1 + 1) {
                    box = {std::min(box.x0, d.x0), std::min(box.y0, d.y0), std::max(box.x1, d.x1), std::max(box.y1, d.y1)};
                    dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(i));
                    merged = true;
                    break;
                }
            }
        }
        dirty.push_back(box);
    };
    const std::size_t count = std::max(now.size(), before.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= now.size()) {
            add(bounds(before[i]));
        } else if (i >= before.size()) {
            add(bounds(now[i]));
        } else if (std::memcmp(&now[i], &before[i], sizeof(DeviceQuad)) != 0) {
            add(bounds(now[i]));
            add(bounds(before[i]));
        }
        if (dirty.size() > 24) {
            renderQuads(now.data(), now.size());
            return;
        }
    }
    long area = 0;
    for (const PixelBox& d : dirty) {
        area += static_cast<long>(d.x1 - d.x0 + 1) * (d.y1 - d.y0 + 1);
    }
    if (area * 2 > static_cast<long>(frame_width) * frame_height) {
        renderQuads(now.data(), now.size());
        return;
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

void SoftDevice::rasterize(const DeviceQuad& q, const PixelBox& clip) {
    if (frame.empty()) {
        return;
    }
    const SoftTexture* texture = findTexture(q.texture);
    const std::uint32_t argb = q.argb;
    if (texture == nullptr && (argb >> 24) == 0) {
        return; // fully transparent and untextured: no pixel passes the alpha test
    }

    // The quad is the image of the unit square under P = P0 + s·(P1 − P0) + t·(P3 − P0).
    const float ex = q.x[1] - q.x[0], ey = q.y[1] - q.y[0];
    const float fx = q.x[3] - q.x[0], fy = q.y[3] - q.y[0];
    const float det = ex * fy - ey * fx;
    if (det == 0.0f || !std::isfinite(det)) {
        return;
    }
    // s and t at a window point, as linear functions: s = s0 + sx·x + sy·y.
    const double inv = 1.0 / static_cast<double>(det);
    const double s_dx = fy * inv, s_dy = -fx * inv;
    const double t_dx = -ey * inv, t_dy = ex * inv;
    const double s_0 = -(q.x[0] * s_dx + q.y[0] * s_dy);
    const double t_0 = -(q.x[0] * t_dx + q.y[0] * t_dy);

    const float min_y = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float max_y = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float min_x = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float max_x = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    int row_first, row_last, col_first, col_last;
    coveredRange(min_y, max_y, frame_height, row_first, row_last);
    coveredRange(min_x, max_x, frame_width, col_first, col_last);
    row_first = std::max(row_first, clip.y0);
    row_last = std::min(row_last, clip.y1);
    col_first = std::max(col_first, clip.x0);
    col_last = std::min(col_last, clip.x1);
    if (row_first > row_last || col_first > col_last) {
        return;
    }
    // A rectangle on screen (no rotation, or a quarter turn) covers exactly its bounding box.
    const bool axis_aligned = (ey == 0.0f && fx == 0.0f) || (ex == 0.0f && fy == 0.0f);

    // Texture coordinates in 16.16 texels, shifted by half a texel so that integer positions are texel centres.
    const double size = texture ? static_cast<double>(texture->size) : 0.0;
    const double u_s = (q.u[1] - q.u[0]) * size, u_t = (q.u[3] - q.u[0]) * size, u_0 = q.u[0] * size - 0.5;
    const double v_s = (q.v[1] - q.v[0]) * size, v_t = (q.v[3] - q.v[0]) * size, v_0 = q.v[0] * size - 0.5;
    const bool white = argb == 0xFFFFFFFFu;
    const int last_texel = texture ? static_cast<int>(texture->size) - 1 : 0;
    const std::uint32_t* texels = texture ? texture->texels.data() : nullptr;
    const std::size_t pitch = texture ? texture->size : 0;

    for (int j = row_first; j <= row_last; ++j) {
        const double yj = j;
        int first, last;
        if (axis_aligned) {
            first = col_first;
            last = col_last;
        } else {
            // Solve 0 ≤ s < 1 and 0 ≤ t < 1 for x along this row.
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
            clip(s_0 + s_dy * yj, s_dx);
            clip(t_0 + t_dy * yj, t_dx);
            if (hi <= lo) {
                continue;
            }
            first = std::max(col_first, static_cast<int>(std::ceil(lo)));
            last = std::min(col_last, static_cast<int>(std::ceil(hi)) - 1);
        }
        if (first > last) {
            continue;
        }
        std::uint32_t* out = &frame[static_cast<std::size_t>(j) * static_cast<std::size_t>(frame_width)];
        if (texels == nullptr) {
            if ((argb >> 24) == 255) {
                std::fill(out + first, out + last + 1, argb | 0xFF000000u);
            } else {
                for (int i = first; i <= last; ++i) {
                    out[i] = blend(argb, out[i]);
                }
            }
            continue;
        }
        // s and t at the first pixel of the span, then constant steps per pixel.
        const double s_first = s_0 + s_dx * first + s_dy * yj;
        const double t_first = t_0 + t_dx * first + t_dy * yj;
        std::int64_t u = std::llround((u_0 + u_s * s_first + u_t * t_first) * 65536.0);
        std::int64_t v = std::llround((v_0 + v_s * s_first + v_t * t_first) * 65536.0);
        const std::int64_t du = std::llround((u_s * s_dx + u_t * t_dx) * 65536.0);
        const std::int64_t dv = std::llround((v_s * s_dx + v_t * t_dx) * 65536.0);
        const std::int64_t u_last = u + du * (last - first);
        const std::int64_t v_last = v + dv * (last - first);
        const bool inside = std::min(u, u_last) >= 0 && std::min(v, v_last) >= 0 &&
                            (std::max(u, u_last) >> 16) < last_texel && (std::max(v, v_last) >> 16) < last_texel;
        if (inside && dv == 0) {
            // The common case: a row of texels across the span, no clamping, one pair of texel rows.
            const std::uint32_t wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
            const std::uint32_t* row0 = texels + static_cast<std::size_t>(v >> 16) * pitch;
            const std::uint32_t* row1 = row0 + pitch;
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
                if (!white) {
                    texel = modulate(texel, argb);
                }
                if ((texel >> 24) != 0) {
                    out[i] = blend(texel, out[i]);
                }
            }
            continue;
        }
        for (int i = first; i <= last; ++i, u += du, v += dv) {
            const int ix = static_cast<int>(u >> 16);
            const int iy = static_cast<int>(v >> 16);
            const std::uint32_t wx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
            const std::uint32_t wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
            const int x0 = std::clamp(ix, 0, last_texel), x1 = std::clamp(ix + 1, 0, last_texel);
            const int y0 = std::clamp(iy, 0, last_texel), y1 = std::clamp(iy + 1, 0, last_texel);
            const std::uint32_t* row0 = texels + static_cast<std::size_t>(y0) * pitch;
            std::uint32_t texel;
            if ((wx | wy) == 0) {
                texel = row0[x0];
            } else {
                const std::uint32_t* row1 = texels + static_cast<std::size_t>(y1) * pitch;
                texel = lerpPixel(lerpPixel(row0[x0], row0[x1], wx), lerpPixel(row1[x0], row1[x1], wx), wy);
            }
            if (!white) {
                texel = modulate(texel, argb);
            }
            if ((texel >> 24) == 0) {
                continue; // alpha test: fully transparent leaves the frame alone
            }
            out[i] = blend(texel, out[i]);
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
        const std::uint32_t* source = &frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_width)];
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        if (same_layout) {
            std::memcpy(row, source, static_cast<std::size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            Uint32 pixel = SDL_MapRGB(surface->format, static_cast<Uint8>(source[x] >> 16),
                                      static_cast<Uint8>(source[x] >> 8), static_cast<Uint8>(source[x]));
            std::memcpy(row + x * format->BytesPerPixel, &pixel, format->BytesPerPixel);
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
