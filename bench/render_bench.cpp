// Frames per second of a realistic game frame at 1024 × 768: a full-screen background, 153 cell tiles
// and 100 balls of 56 × 56 with soft alpha edges, 40 glyph quads, all blended. One ball moves a pixel
// every frame, so every frame is drawn anew. Runs the software device off screen, and the OpenGL
// device too when an X display is available (run under xvfb-run for Mesa's software OpenGL). Given a game
// root, it also times the real game screen's frame on the software device (render_bench_game.cpp).
//
//   render_bench [seconds per device] [GAME_ROOT]

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/DeviceFactory.h"
#include "render/Bitmap.h"
#include "render/GraphicsDevice.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "render/d3d_bridge.h"
#include "render_bench_game.h"

namespace {

// The alpha is r - 1 - d cut to 0..1, so the rim fades over one pixel. With size 56, r is 28: a
// pixel centre 26 or less from the middle is opaque, one at 26.5 gets 0.5 (alpha byte 127), and
// from 27 outwards nothing shows. `rgb` has to leave its top byte zero, because the alpha is ORed
// into it.
Ref<Bitmap> disc(int size, std::uint32_t rgb) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(size), static_cast<float>(size)));
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            float a = std::clamp(r - 1.0f - d, 0.0f, 1.0f);
            bitmap->getPixels()[y * size + x] = (static_cast<std::uint32_t>(a * 255.0f) << 24) | rgb;
        }
    }
    return bitmap;
}

// Both colours have an alpha below 255 (0x80 on the two-pixel edge, 0xE0 inside), so each tile has
// to be blended over the background.
Ref<Bitmap> tile(int size) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(size), static_cast<float>(size)));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            bitmap->getPixels()[y * size + x] = edge ? 0x80301808u : 0xE0C8B088u;
        }
    }
    return bitmap;
}

Ref<Bitmap> background() {
    auto bitmap = Bitmap::init_empty(KSMakeSize(1024, 768));
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // Integer scaling takes 0..1023 and 0..767 onto exactly 0..255, so neither channel
            // spills into the next: x = 512 gives 127, x = 1023 gives 255.
            bitmap->getPixels()[y * 1024 + x] = 0xFF000000u |
                                                static_cast<std::uint32_t>((x * 255 / 1023) << 16) |
                                                static_cast<std::uint32_t>((y * 255 / 767) << 8) | 0x60u;
        }
    }
    return bitmap;
}

// `whole`: the whole picture moves by a pixel every frame, so every quad changes; otherwise one ball moves.
double run(GraphicsDevice& device, double seconds, bool whole) {
    device.setPacing(false);
    setD3DDevice(&device);
    {
        Ref<Render> render = Render::init(KSMakeSize(1024, 768), KSMakeSize(1024, 768));
        render->setMaxTextureSize(512);
        auto bg = render->loadBitmap(*background());
        auto cell = render->loadBitmap(*tile(56));
        Ref<ImageData> balls[7];
        const std::uint32_t colours[7] = {0xD55E00, 0xE69F00, 0xF0E442, 0x009E73,
                                          0x56B4E9, 0x0072B2, 0xCC79A7};
        for (int i = 0; i < 7; ++i) {
            balls[i] = render->loadBitmap(*disc(56, colours[i]));
        }
        auto glyph = render->loadBitmap(*disc(14, 0xFFFFFF));
        int frames = 0;
        // The pictures are made and loaded before the clock starts, so that work stays out of the
        // frame rate.
        auto start = std::chrono::steady_clock::now();
        double elapsed = 0.0;
        // The time is checked after each whole frame, so a run overshoots by up to one frame.
        // `seconds` must be positive for a frame to be drawn at all.
        while (elapsed < seconds) {
            render->begin();
            render->push();
            if (whole) {
                // The offset alternates between 0 and 1, so the picture never drifts away; push
                // and pop keep it from adding up.
                render->translate(KSMakePoint(static_cast<float>(frames % 2), 0));
            }
            render->setImageData(bg.get());
            render->drawRect(KSMakeRect(0, 0, 1024, 768));
            for (int i = 0; i < 153; ++i) {
                render->setImageData(cell.get());
                // The index runs row by row over 17 columns: i = 20 is column 3, row 1, at (204,
                // 206).
                render->drawRect(KSMakeRect(36.0f + (i % 17) * 56.0f, 150.0f + (i / 17) * 56.0f, 56, 56));
            }
            for (int i = 0; i < 100; ++i) {
                render->setImageData(balls[i % 7].get());
                // Ball 0 slides 0 to 55 pixels, then jumps back to its cell. It does so in both
                // modes.
                float shift = i == 0 ? static_cast<float>(frames % 56) : 0.0f;
                render->drawRect(
                    KSMakeRect(36.0f + (i % 17) * 56.0f + shift, 150.0f + (i / 17) * 56.0f, 56, 56));
            }
            // Set only after the tiles and balls are drawn, so within the frame it applies to the
            // white glyph discs alone.
            render->setColor(KSMakeColor(0xFF3B2A1Eu));
            for (int i = 0; i < 40; ++i) {
                render->setImageData(glyph.get());
                render->drawRect(KSMakeRect(300.0f + i * 11.0f, 40.0f, 12, 18));
            }
            render->pop();
            render->end();
            ++frames;
            elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        double fps = frames / elapsed;
        // The loop makes 1 + 153 + 100 + 40 = 294 drawRect calls a frame; the printed count is the
        // renderer's own, read while it still exists.
        std::printf("%-5s %-28s %8.1f frames/s  (%d frames, %.0f quads each)\n", device.name(),
                    whole ? "every quad changes:" : "one ball moves:", fps, frames,
                    static_cast<double>(render->lastFrameRects()));
        // The caller destroys its device after the runs, so the global pointer to it is cleared
        // here.
        setD3DDevice(nullptr);
        return fps;
    }
}

} // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    auto soft = DeviceFactory::createOffscreen(GraphicsDevice::Kind::Soft, 1024, 768);
    // Only this rate is kept, for the ratio at the end; the one-ball run just prints its line.
    double soft_fps = run(*soft, seconds, true);
    run(*soft, seconds, false);
    soft.reset();
    if (argc > 2) {
        runGameScreenFrame(argv[2], seconds);
    }

    // From here on a missing display, SDL video or OpenGL ends the program with 0, as the software
    // figures are already out.
    if (std::getenv("DISPLAY") == nullptr) {
        std::printf("gl    (no X display: run under xvfb-run to compare)\n");
        return 0;
    }
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // SDL picks its video driver during this call, and the game screen run leaves the variable at
    // "dummy", hence the overwrite just before.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::printf("gl    (SDL: %s)\n", SDL_GetError());
        return 0;
    }
    ::setenv("QUILLMOOR_RENDERER", "gl", 1);
    auto gl = DeviceFactory::createWithVideoMode(1024, 768, false);
    // The factory's result is checked for its kind too, so that another device is not timed as
    // OpenGL.
    if (!gl || gl->kind() != GraphicsDevice::Kind::GL) {
        std::printf("gl    (no OpenGL context)\n");
        SDL_Quit();
        return 0;
    }
    gl->createDevice(1024, 768);
    double gl_fps = run(*gl, seconds, true);
    run(*gl, seconds, false);
    // 240 against 60 frames/s prints 4.00: above 1 the software device is the faster.
    std::printf("soft / gl (every quad changes) = %.2f\n", soft_fps / gl_fps);
    // Without this the device would be destroyed at the end of main, after SDL_Quit.
    gl.reset();
    SDL_Quit();
    return 0;
}
