// Frames per second of the game frame at 1024 × 768 on the software device with 2,000 living particles
// over it, and the cost of one particle: its update alone (simulate mode) and its update and drawing.
// The game frame is the one of render_bench (a full-screen background, 153 cell tiles and 100 balls of
// 56 × 56, 40 glyphs) built from display objects; the particles are 16 × 16 soft sparks from eight
// streams over the board, each particle living 2 s, shrinking from 1 to 0.25 and fading, under gravity.
//
//   particle_bench [frames per measurement]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/Director.h"
#include "effects/ParticleEmitter.h"
#include "effects/ParticleSystem.h"
#include "render/Bitmap.h"
#include "render/GraphicsDevice.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "scene/Image.h"
#include "scene/Scene.h"

namespace {

Ref<Bitmap> disc(int size, std::uint32_t rgb, float softness) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(size), static_cast<float>(size)));
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float a = std::clamp((r - 1.0f - d) / softness, 0.0f, 1.0f);
            bitmap->getPixels()[y * size + x] = (static_cast<std::uint32_t>(a * 255.0f) << 24) | rgb;
        }
    }
    return bitmap;
}

Ref<Bitmap> tile(int size) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(size), static_cast<float>(size)));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool edge = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            bitmap->getPixels()[y * size + x] = edge ? 0x80301808u : 0xE0C8B088u;
        }
    }
    return bitmap;
}

Ref<Bitmap> background() {
    auto bitmap = Bitmap::init_empty(KSMakeSize(1024, 768));
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            bitmap->getPixels()[y * 1024 + x] = 0xFF000000u |
                                                static_cast<std::uint32_t>((x * 255 / 1023) << 16) |
                                                static_cast<std::uint32_t>((y * 255 / 767) << 8) | 0x60u;
        }
    }
    return bitmap;
}

void addImage(Scene& scene, const Ref<ImageData>& picture, const KSRect& rect,
              Color colour = Color{0xFFFFFFFFu}) {
    auto image = DisplayObject::makeWithRect<Image>(rect);
    image->setImageData(picture);
    image->setColor(colour);
    scene.addChild(image);
}

// The game frame of render_bench as display objects.
Ref<Scene> gameScreen(Render& render) {
    auto scene = DisplayObject::make<Scene>();
    addImage(*scene, render.loadBitmap(*background()), KSMakeRect(0, 0, 1024, 768));
    auto cell = render.loadBitmap(*tile(56));
    for (int i = 0; i < 153; ++i) {
        addImage(*scene, cell, KSMakeRect(36.0f + (i % 17) * 56.0f, 150.0f + (i / 17) * 56.0f, 56, 56));
    }
    const std::uint32_t colours[7] = {0xD55E00, 0xE69F00, 0xF0E442, 0x009E73, 0x56B4E9, 0x0072B2, 0xCC79A7};
    Ref<ImageData> balls[7];
    for (int i = 0; i < 7; ++i) {
        balls[i] = render.loadBitmap(*disc(56, colours[i], 1.0f));
    }
    for (int i = 0; i < 100; ++i) {
        addImage(*scene, balls[i % 7],
                 KSMakeRect(36.0f + (i % 17) * 56.0f, 150.0f + (i / 17) * 56.0f, 56, 56));
    }
    auto glyph = render.loadBitmap(*disc(14, 0xFFFFFF, 1.0f));
    for (int i = 0; i < 40; ++i) {
        addImage(*scene, glyph, KSMakeRect(300.0f + i * 11.0f, 40.0f, 12, 18), Color{0xFF3B2A1Eu});
    }
    return scene;
}

// Eight streams over the board keeping `live` particles alive (each lives 2 s).
ParticleSystem* addSparks(Scene& scene, Render& render, int live, bool spinning) {
    auto ps = DisplayObject::makeWithRect<ParticleSystem>(KSMakeRect(0, 0, 16, 16));
    ps->setImageData(render.loadBitmap(*disc(16, 0xFFF0C0, 4.0f)));
    ps->setSizes(1.0f, 0.25f);
    ps->setColors(Color{0xFFFFF4D0u}, Color{0x00FFC040u});
    scene.addChild(ps);
    for (int i = 0; i < 8; ++i) {
        auto emitter =
            DisplayObject::makeWithRect<ParticleEmitter>(KSMakeRect(80.0f + i * 120.0f, 500.0f, 0, 0));
        emitter->setBirthArea(KSMakeRect(-30, -30, 60, 60));
        emitter->setDirection(0.0f, 1.2f);
        emitter->setLaunchSpeed({60.0f, 180.0f});
        emitter->setEnergy({2.0f, 2.0f});
        emitter->setGravity({40.0f, 80.0f});
        if (spinning) {
            emitter->setSpin({-180.0f, 180.0f});
        }
        emitter->setRate(static_cast<float>(live) / 8.0f / 2.0f);
        ps->addChild(emitter);
    }
    return ps.get();
}

// Microseconds of processor time per frame over `frames` frames of 1/60 s, each frame drawn whole. The
// program runs on one thread; its processor time is the time one core spends, whatever else the machine
// is doing. (The wall-clock figure is printed too.)
struct Timing {
    double cpu_us;
    double wall_us;
};

Timing timeFrames(Scene& scene, int frames) {
    Render& render = *Director::render();
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        render.begin();
        scene.frame(1.0f / 60.0f);
        // The whole picture is drawn every frame, as it is once anything moves all over the screen.
        Director::device()->invalidate();
        render.end();
        KSDrainReleaseList();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    return {cpu * 1e6 / frames, wall * 1e6 / frames};
}

struct Result {
    Timing plain;
    Timing with_particles;
    std::size_t live;
};

Result measure(int frames, int live, bool spinning, bool simulate) {
    Director::openOffscreenWindow(KSMakeSize(1024, 768));
    Render& render = *Director::render();
    render.setSimulate(simulate);
    Ref<Scene> scene = gameScreen(render);
    timeFrames(*scene, 30);
    const Timing plain = timeFrames(*scene, frames);
    ParticleSystem* ps = addSparks(*scene, render, live, spinning);
    timeFrames(*scene, 150); // until the streams are at their steady count
    const Timing with_particles = timeFrames(*scene, frames);
    return {plain, with_particles, ps->particles().size()};
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Director::setSize(KSMakeSize(1024, 768));
    struct Case {
        const char* what;
        bool spinning;
        bool simulate;
    } cases[] = {{"software device, spinning sparks", true, false},
                 {"software device, upright sparks", false, false},
                 {"simulate mode (update, no pixels)", true, true}};
    for (const Case& c : cases) {
        const Result r = measure(frames, 2000, c.spinning, c.simulate);
        const double per_particle_ns =
            (r.with_particles.cpu_us - r.plain.cpu_us) * 1000.0 / static_cast<double>(r.live);
        std::printf("%s\n  game frame alone        %8.1f us CPU (%7.1f frames/s on one core), %8.1f us wall\n"
                    "  with %4zu particles     %8.1f us CPU (%7.1f frames/s on one core), %8.1f us wall\n"
                    "  per particle            %8.0f ns CPU\n",
                    c.what, r.plain.cpu_us, 1e6 / r.plain.cpu_us, r.plain.wall_us, r.live,
                    r.with_particles.cpu_us, 1e6 / r.with_particles.cpu_us, r.with_particles.wall_us,
                    per_particle_ns);
    }
    Director::shutdown();
    return 0;
}
