/*
 * Turns rectangles into quads in window pixels, collects them for a frame and asks the subclass
 * for no more drawing than the frame needs. begin empties the list, drawRect fills it, and end
 * compares it with the previous frame's list to choose between a whole draw, a partial redraw and
 * no new picture. Changing or releasing a texture in mid-frame first draws the quads still
 * waiting, after which the frame is finished as a whole draw. The back buffer size and projection
 * must be set before drawRect, which converts corners to pixels at once.
 */
#include "render/GraphicsDevice.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/RenderState.h"

KSMatrix KSIdentityMatrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

KSMatrix KSMultiplyMatrices(const KSMatrix& a, const KSMatrix& b) {
    KSMatrix out{};
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (std::size_t k = 0; k < 4; ++k) {
                // With a moving by 5 in x and b scaling by 2, out[12] is 5 * 2 + 1 * 0 = 10: the
                // move is scaled too, because a applies first.
                sum += a[row * 4 + k] * b[k * 4 + col];
            }
            out[row * 4 + col] = sum;
        }
    }
    return out;
}

void GraphicsDevice::setDefaultPacing(bool on) {
    RenderState::current().default_pacing = on;
}

GraphicsDevice::GraphicsDevice() : world(KSIdentityMatrix()), pacing(RenderState::current().default_pacing) {}

GraphicsDevice::~GraphicsDevice() = default;

void GraphicsDevice::setDeviceParameters(std::uint32_t width, std::uint32_t height) {
    back_width = width;
    back_height = height;
}

bool GraphicsDevice::createDevice(std::uint32_t width, std::uint32_t height) {
    setDeviceParameters(width, height);
    return resetDevice();
}

bool GraphicsDevice::setOrtho(float l, float r, float b, float t) {
    o_l = l;
    o_r = r;
    o_b = b;
    o_t = t;
    quads.clear();
    flushed = 0;
    if (!resetDevice()) {
        return false;
    }
    world = KSIdentityMatrix();
    // previous_quads still describes the picture from before the reset, so the next end must draw
    // whole instead of comparing against it.
    must_present = true;
    return true;
}

bool GraphicsDevice::begin() {
    current_tx = kNoTexture;
    quads.clear();
    flushed = 0;
    return beginFrame();
}

void GraphicsDevice::flushQuads() {
    // Quads below index flushed are already in the frame. With 5 quads and flushed at 3, only the
    // last two are drawn, which keeps the blending order and draws none twice.
    if (flushed < quads.size()) {
        if (flushed == 0) {
            clearFrame(); // the first of the frame's quads: the frame is drawn whole
        }
        renderQuads(quads.data() + flushed, quads.size() - flushed);
        flushed = quads.size();
    }
}

namespace {
// Quads are plain numbers without padding: equal bits are the same quad.
bool sameQuad(const DeviceQuad& a, const DeviceQuad& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    return std::memcmp(&a, &b, sizeof(DeviceQuad)) == 0;
}
} // namespace

GraphicsDevice::PixelBox GraphicsDevice::quadBounds(const DeviceQuad& q, int width, int height) {
    const float min_x = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float max_x = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float min_y = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    const float max_y = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    auto limit = [](float v, int hi) {
        // The clamp comes before the cast because converting a float outside int's range is
        // undefined. In a window 640 wide, −50 becomes −1 and 1e12 becomes 641, so a quad wholly
        // outside keeps a box outside, which changedBoxes drops.
        return static_cast<int>(std::clamp(v, -1.0f, static_cast<float>(hi + 1)));
    };
    return {limit(std::floor(min_x), width), limit(std::floor(min_y), height), limit(std::ceil(max_x), width),
            limit(std::ceil(max_y), height)};
}

bool GraphicsDevice::changedBoxes(const std::vector<DeviceQuad>& now, const std::vector<DeviceQuad>& before,
                                  int width, int height, std::vector<PixelBox>& boxes,
                                  std::vector<PendingBox>& work) {
    static constexpr std::size_t kMostBoxes = 64;
    static constexpr int kMostSteps = 4096;
    auto box_area = [](const PixelBox& b) {
        // Bounds are inclusive, so a box from 3 to 3 is one pixel wide.
        return static_cast<long>(b.x1 - b.x0 + 1) * static_cast<long>(b.y1 - b.y0 + 1);
    };
    boxes.clear();
    int steps = 0;
    // Adds a box, keeping the list free of overlaps; false when the list grew too long.
    auto add = [&](PixelBox box) {
        work.clear();
        work.push_back({box, false});
        while (!work.empty()) {
            // steps runs on over all the boxes of one comparison, so the limit holds for the total
            // work and not for each quad.
            if (++steps > kMostSteps || boxes.size() > kMostBoxes) {
                return false;
            }
            PixelBox b = work.back().box;
            const bool cut = work.back().cut;
            work.pop_back();
            b.x0 = std::max(b.x0, 0);
            b.y0 = std::max(b.y0, 0);
            b.x1 = std::min(b.x1, width - 1);
            b.y1 = std::min(b.y1, height - 1);
            if (b.x0 > b.x1 || b.y0 > b.y1) {
                continue;
            }
            bool placed = false;
            for (std::size_t i = 0; i < boxes.size() && !placed; ++i) {
                const PixelBox d = boxes[i];
                // The + 1 lets direct neighbours through as well: 0…9 and 10…19 share no pixel but
                // may still be merged.
                if (!(b.x0 <= d.x1 + 1 && d.x0 <= b.x1 + 1 && b.y0 <= d.y1 + 1 && d.y0 <= b.y1 + 1)) {
                    continue; // apart
                }
                const PixelBox u{std::min(b.x0, d.x0), std::min(b.y0, d.y0), std::max(b.x1, d.x1),
                                 std::max(b.y1, d.y1)};
                // Merging is allowed up to 5/4 of the summed areas. Two 10 × 10 boxes side by side
                // have a union of 200, and 800 <= 1000 merges them; meeting only at a corner,
                // their union is 400, and 1600 > 1000 keeps them apart.
                if (!cut && box_area(u) * 4 <= (box_area(b) + box_area(d)) * 5) {
                    // Little more than the two: one box, which may now meet others.
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
                    work.push_back({u, false});
                    placed = true;
                } else if (b.x0 <= d.x1 && d.x0 <= b.x1 && b.y0 <= d.y1 && d.y0 <= b.y1) {
                    // Overlapping, but their union is much larger: the parts of b outside d.
                    if (b.y0 < d.y0) {
                        // For example, d covers x 0…99, y 40…49 and b covers x 40…49, y 0…99: b
                        // leaves one piece at y 0…39 and one at y 50…99. A cut piece lying wholly
                        // inside d leaves nothing.
                        work.push_back({{b.x0, b.y0, b.x1, d.y0 - 1}, true});
                    }
                    if (b.y1 > d.y1) {
                        work.push_back({{b.x0, d.y1 + 1, b.x1, b.y1}, true});
                    }
                    // The side pieces span only the rows shared with d, since the pieces above and
                    // below already take the full width of b.
                    const int y0 = std::max(b.y0, d.y0);
                    const int y1 = std::min(b.y1, d.y1);
                    if (b.x0 < d.x0) {
                        work.push_back({{b.x0, y0, d.x0 - 1, y1}, true});
                    }
                    if (b.x1 > d.x1) {
                        work.push_back({{d.x1 + 1, y0, b.x1, y1}, true});
                    }
                    placed = true;
                }
                // Touching only: they stay two boxes.
            }
            if (!placed) {
                // Reached only when b overlaps no box in the list, which is what keeps the list
                // free of overlaps.
                boxes.push_back(b);
            }
        }
        return true;
    };
    // Past the limits of the fine boxes (overlapping markers can cut each other into many pieces), the
    // changes are drawn as their one bounding box.
    PixelBox all{width, height, -1, -1};
    bool coarse = false;
    auto change = [&](const DeviceQuad& quad) {
        const PixelBox b = quadBounds(quad, width, height);
        // Grown for every changed quad, even while the fine boxes still fit, so that the fallback
        // also covers the changes seen before the limit was hit.
        all = {std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
               std::max(all.y1, b.y1)};
        coarse = coarse || !add(b);
    };
    const std::size_t count = std::max(now.size(), before.size());
    // Quads are paired by position, so inserting one at the front shifts all later ones, and each
    // that differs from its new partner counts as changed.
    for (std::size_t i = 0; i < count; ++i) {
        if (i >= now.size()) {
            change(before[i]);
        } else if (i >= before.size()) {
            change(now[i]);
        } else if (!sameQuad(now[i], before[i])) {
            change(now[i]);
            // The old place must be redrawn too, or a quad that moved would leave its former image
            // behind.
            change(before[i]);
        }
    }
    if (coarse) {
        // add may have stopped halfway with pieces still waiting, so its list is incomplete and
        // cannot be used.
        boxes.clear();
        all = {std::max(all.x0, 0), std::max(all.y0, 0), std::min(all.x1, width - 1),
               std::min(all.y1, height - 1)};
        if (all.x0 <= all.x1 && all.y0 <= all.y1) {
            boxes.push_back(all);
        }
    }
    long area = 0;
    for (const PixelBox& d : boxes) {
        area += box_area(d);
    }
    // At 640 × 480 an area up to 153600 returns true. An empty list, when all changes lie outside
    // the window, does too.
    return area * 2 <= static_cast<long>(width) * height;
}

void GraphicsDevice::end() {
    // Part of the frame was drawn early (texels changed mid-frame), or it differs from the previous one.
    bool changed = must_present || flushed > 0 || quads.size() != previous_quads.size() ||
                   (!quads.empty() &&
                    std::memcmp(quads.data(), previous_quads.data(), quads.size() * sizeof(DeviceQuad)) != 0);
    if (changed) {
        if (must_present || flushed > 0) {
            if (quads.empty()) {
                // With no quads flushQuads does nothing, not even clear, and the old picture would
                // stay.
                clearFrame();
            }
            flushQuads();
        } else {
            // This relies on the device still holding the picture of previous_quads; whatever
            // breaks that must set must_present.
            renderChanges(quads, previous_quads);
        }
        present();
        ++presented_frames;
        must_present = false;
    } else {
        ++unchanged_frames;
    }
    quads.swap(previous_quads);
    quads.clear();
    flushed = 0;
    // Unchanged frames wait as well, so a still scene does not run the loop faster.
    pace();
}

void GraphicsDevice::pace() {
    if (!pacing) {
        return;
    }
    // One display period of a 60 Hz display, in whole milliseconds kept exact over three frames (17, 17, 16).
    static constexpr std::uint32_t periods[3] = {17, 17, 16};
    std::uint32_t now = SDL_GetTicks();
    std::uint32_t period = periods[pace_phase];
    pace_phase = (pace_phase + 1) % 3;
    // The unsigned difference stays right when the tick counter wraps to 0.
    std::uint32_t elapsed = now - last_present_ticks;
    if (elapsed < period) {
        SDL_Delay(period - elapsed);
        // Advancing by the period instead of reading the clock again keeps a late wake-up from
        // adding up. From 100 with period 17, a frame at 110 waits 7 ms and the next period counts
        // from 117, even if the wait ended at 119.
        last_present_ticks += period;
    } else {
        // A late frame restarts the count from now, so the following frames do not rush to catch
        // up.
        last_present_ticks = now;
    }
}

void GraphicsDevice::releaseTexture(D3DTexture texture) {
    if (texture == kNoTexture) {
        return;
    }
    flushQuads(); // quads of this frame may still sample it
    destroyTexture(texture);
}

namespace {
bool validRect(std::uint32_t size, std::uint32_t left, std::uint32_t top, std::uint32_t right,
               std::uint32_t bottom) {
    // An unknown handle has size 0 and is refused here; without that test an empty rectangle at 0
    // would pass for it.
    return size > 0 && left <= right && top <= bottom && right <= size && bottom <= size;
}
} // namespace

bool GraphicsDevice::readTexels(D3DTexture texture, std::uint32_t* data, std::uint32_t left,
                                std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    if (texture == kNoTexture || !validRect(textureSize(texture), left, top, right, bottom)) {
        return false;
    }
    // An empty rectangle succeeds without data being touched.
    if (left < right && top < bottom) {
        downloadTexels(texture, data, left, top, right, bottom);
    }
    return true;
}

bool GraphicsDevice::writeTexels(D3DTexture texture, const std::uint32_t* data, std::uint32_t left,
                                 std::uint32_t top, std::uint32_t right, std::uint32_t bottom) {
    if (texture == kNoTexture || !validRect(textureSize(texture), left, top, right, bottom)) {
        return false;
    }
    if (left < right && top < bottom) {
        flushQuads(); // quads drawn before this write see the old texels
        uploadTexels(texture, data, left, top, right, bottom);
        // The quad list names textures by handle only, so a frame with the same quads but new
        // texels would otherwise count as unchanged.
        must_present = true;
    }
    return true;
}

void GraphicsDevice::setTexture(D3DTexture texture, float tleft, float ttop, float tright, float tbottom) {
    current_tx = texture;
    tex_left = tleft;
    tex_top = ttop;
    tex_right = tright;
    tex_bottom = tbottom;
    current_argb = 0xFFFFFFFFu;
}

void GraphicsDevice::setColor(std::uint32_t argb) {
    current_argb = argb;
}

void GraphicsDevice::drawRect(float left, float top, float right, float bottom, std::uint32_t argb) {
    current_argb = argb;
    const float px[4] = {left, right, right, left};
    const float py[4] = {top, top, bottom, bottom};
    DeviceQuad quad{};
    const KSMatrix& w = world;
    const float sx = 2.0f / (o_r - o_l);
    const float sy = 2.0f / (o_t - o_b);
    const float width = static_cast<float>(back_width);
    const float height = static_cast<float>(back_height);
    for (int i = 0; i < 4; ++i) {
        float x = px[i] * w[0] + py[i] * w[4] + w[12];
        float y = px[i] * w[1] + py[i] * w[5] + w[13];
        float h = px[i] * w[3] + py[i] * w[7] + w[15];
        // h is 1 for plain moves, turns and scalings; the divide serves matrices with perspective
        // terms, and 0 is left out to avoid dividing by it.
        if (h != 0.0f && h != 1.0f) {
            x /= h;
            y /= h;
        }
        // The projection maps l…r to −1…1. With l = 0, r = 640 and a back buffer 640 wide, x = 320
        // gives nx = 0 and lands at pixel 320.
        float nx = x * sx - (o_r + o_l) / (o_r - o_l);
        float ny = y * sy - (o_t + o_b) / (o_t - o_b);
        // Window positions snap to 1/256 of a pixel, as hardware rasterisers do, so that rounding in the
        // projection never moves an edge across a pixel centre.
        quad.x[i] = std::nearbyint((nx + 1.0f) * 0.5f * width * 256.0f) / 256.0f;
        // 1 − ny flips the axis, because window rows count down from the top: y = t gives ny = 1
        // and row 0.
        quad.y[i] = std::nearbyint((1.0f - ny) * 0.5f * height * 256.0f) / 256.0f;
    }
    // Corners run left-top, right-top, right-bottom, left-bottom, so 0 and 3 share the left edge,
    // 0 and 1 the top.
    quad.u[0] = quad.u[3] = tex_left;
    quad.u[1] = quad.u[2] = tex_right;
    quad.v[0] = quad.v[1] = tex_top;
    quad.v[2] = quad.v[3] = tex_bottom;
    quad.argb = argb;
    quad.texture = current_tx;
    quads.push_back(quad);
}
