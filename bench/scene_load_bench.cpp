// Seconds to load scene files of many images, to show that loading grows with the number of objects
// and no faster: a file of N <image> elements (one picture, each at its own place), loaded into a scene
// on the software device, for each N given.
//
//   scene_load_bench N...        (default 10000 20000 40000 100000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/Director.h"
#include "core/KSFile.h"
#include "scene/Scene.h"

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {10000, 20000, 40000, 100000};
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("QUILLMOOR_RENDERER", "soft", 0);

    char folder[] = "/tmp/qm-scene-load-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return 1;
    }
    const std::string base = std::string(folder) + "/";
    // A 16 × 16 picture.
    SDL_Surface* picture =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    SDL_FillRect(picture, nullptr, 0xFF806040);
    SDL_SaveBMP(picture, (base + "dot.bmp").c_str());
    SDL_FreeSurface(picture);

    for (int count : counts) {
        std::string text = "<scene x=\"0\" y=\"0\" w=\"1024\" h=\"768\">\n";
        for (int i = 0; i < count; ++i) {
            text += "<image x=\"" + std::to_string(i % 1000) + "\" y=\"" + std::to_string((i / 1000) % 768) +
                    "\" filename=\"dot.bmp\"/>\n";
        }
        text += "</scene>\n";
        KSWriteFileAtomically(base + "many.sg.xml", text);

        Director::shutdown();
        Director::setBaseDataPath(base);
        Director::setSize(KSMakeSize(1024, 768));
        Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
        auto scene = DisplayObject::make<Scene>();
        const auto start = std::chrono::steady_clock::now();
        scene->loadFromFile("many.sg.xml");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%d images: %.2f s (%.1f µs per image), %zu objects loaded\n", count, seconds,
                    seconds * 1e6 / count, scene->children().size());
        std::fflush(stdout);
        scene.reset();
        Director::shutdown();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
