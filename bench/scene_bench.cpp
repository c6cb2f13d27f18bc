// Microseconds per frame to advance and draw a tree of 2,000 display objects in simulate mode:
// containers with states and running transitions, images, and sprites with looping frame animations.
//
//   scene_bench [frames]

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/Director.h"
#include "render/Render.h"
#include "scene/Animation.h"
#include "scene/Image.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/State.h"

// The tree is built once and then driven for the given number of frames through the same steps as
// a turn of the game's main loop: begin, advance the scene, end, drain the release list. Building
// the tree is outside the timed part.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The scene size comes before the window, because opening the window hands that size to the
    // renderer.
    Director::setSize(KSMakeSize(1024, 768));
    // With drawing off this makes a device of the Null kind, so the figure leaves out the cost of
    // filling pixels. It also makes the renderer that the next line needs.
    Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
    Director::render()->setSimulate(true);

    auto scene = DisplayObject::make<Scene>();
    int objects = 0;
    std::vector<DisplayObject*> containers;
    // Each turn adds 10 objects: the container, 3 images, and 3 sprites with an animation each.
    // 200 turns give the 2,000; the scene itself is not counted.
    for (int c = 0; c < 200; ++c) {
        // Containers lie in a grid of 20 columns and 10 rows: number 199 is at x 950, y 630.
        auto container = DisplayObject::makeWithRect(
            KSMakeRect(static_cast<float>(c % 20) * 50, static_cast<float>(c / 20) * 70, 50, 70));
        container->addState(State::initWithRect(container->rect(), "a", KSMakeColor(0xFFFFFFFFu), true, true),
                            "a");
        KSRect moved = container->rect();
        moved.origin.x += 10;
        container->addState(State::initWithRect(moved, "b", KSMakeColor(0x80FFFFFFu), true, true), "b");
        scene->addChild(container);
        containers.push_back(container.get());
        ++objects;
        for (int i = 0; i < 3; ++i) {
            auto image = DisplayObject::make<Image>();
            image->initWithRect(KSMakeRect(0, static_cast<float>(i) * 10, 20, 10), KSMakeColor(0xFF808080u));
            container->addChild(image);
            ++objects;
        }
        for (int i = 0; i < 3; ++i) {
            auto sprite =
                DisplayObject::makeWithRect<Sprite>(KSMakeRect(20, static_cast<float>(i) * 20, 20, 20));
            auto animation = DisplayObject::make<Animation>();
            animation->setName("default");
            animation->setLoop(true);
            animation->addFrame(nullptr, 0.1f);
            animation->addFrame(nullptr, 0.1f);
            sprite->addChild(animation);
            // The state has the same name as the animation added just above.
            sprite->setState("default");
            container->addChild(sprite);
            objects += 2;
        }
    }
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        if (f % 30 == 0) {
            for (DisplayObject* container : containers) {
                // Frame 0 starts towards "b", frame 30 towards "a", and so on. A transition of 0.5
                // s lasts 30 frames of 1/60 s, so a new one begins as the last one ends.
                container->setState((f / 30) % 2 ? "a" : "b", 0.5f);
            }
        }
        Director::render()->begin();
        scene->frame(1.0f / 60.0f);
        Director::render()->end();
        KSDrainReleaseList();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d objects: %.1f microseconds per frame (%d frames)\n", objects, seconds * 1e6 / frames,
                frames);
    // The scene goes while the context it was built in still stands; the pointers in the container
    // list are not used after this.
    scene.reset();
    Director::shutdown();
    return 0;
}
