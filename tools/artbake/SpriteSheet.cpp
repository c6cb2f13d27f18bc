// artbake-sprites: the ball sprites as the game draws them, through the engine's sprites, animations
// and software renderer, one row per ball and one column per state at a telling moment.
//
//   artbake-sprites GAME_ROOT OUT.png
//
// Columns: "new"; "grow" 0.1 s in; "default"; "selected" at the top of its bounce; "mouseover" at its
// widest; "moving"; "hint" at the top of its hop and half-way down. For looking at, not for the build.

#include <cstdio>
#include <string>
#include <vector>

#include "app/Director.h"
#include "core/KSObject.h"
#include "core/KSPNG.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "scene/Image.h"
#include "scene/Sprite.h"

namespace {
struct Column {
    const char* state;
    float seconds;
};
constexpr Column COLUMNS[] = {{"new", 0},           {"grow", 0.1f}, {"default", 0}, {"selected", 0.32f},
                              {"mouseover", 0.12f}, {"moving", 0},  {"hint", 0.4f}, {"hint", 0.6f}};
constexpr const char* BALLS = "123456789abcdefghijk";
constexpr int CELL = 56;
constexpr int PITCH = 64;
constexpr float STEP = 1.0f / 60.0f;
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artbake-sprites GAME_ROOT OUT.png\n");
        return 1;
    }
    const int columns = static_cast<int>(sizeof COLUMNS / sizeof COLUMNS[0]);
    const int rows = static_cast<int>(std::string(BALLS).size());
    const KSSize size =
        KSMakeSize(static_cast<float>(columns * PITCH + 8), static_cast<float>(rows * PITCH + 8));
    Director::setBaseDataPath(std::string(argv[1]) + "/");
    Director::setSize(size);
    Director::openOffscreenWindow(size);
    const Ref<Render>& render = Director::render();

    auto root = DisplayObject::make<DisplayObject>();
    root->initWithRect(KSMakeRect(0, 0, size.width, size.height));
    auto ground = DisplayObject::make<Image>();
    ground->initWithRect(KSMakeRect(0, 0, size.width, size.height), KSMakeColor(0xFF5C6A36u));
    root->addChild(ground);
    std::vector<std::pair<Ref<Sprite>, float>> sprites;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const KSRect rect =
                KSMakeRect(static_cast<float>(8 + c * PITCH), static_cast<float>(8 + r * PITCH), CELL, CELL);
            auto cell = DisplayObject::make<Image>();
            cell->initWithRect(rect, "data/gfx/board/cell.png");
            root->addChild(cell);
            auto sprite = DisplayObject::make<Sprite>();
            sprite->initWithRect(rect, std::string("data/gfx/balls/") + BALLS[r] + ".sprite.xml");
            sprite->setState(COLUMNS[c].state);
            root->addChild(sprite);
            sprites.emplace_back(sprite, COLUMNS[c].seconds);
        }
    }
    // Bring every sprite to its moment, then draw them all at once.
    render->begin();
    for (auto& [sprite, seconds] : sprites) {
        for (float t = 0; t + STEP / 2 < seconds; t += STEP) {
            sprite->frame(STEP);
        }
    }
    render->end();
    render->begin();
    root->frame(0);
    render->end();

    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!Director::device()->readFrame(pixels, w, h)) {
        std::fprintf(stderr, "artbake-sprites: nothing was drawn\n");
        return 1;
    }
    const std::string error = KSSavePNG(argv[2], w, h, pixels.data(), w);
    if (!error.empty()) {
        std::fprintf(stderr, "artbake-sprites: cannot write %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    root.reset();
    sprites.clear();
    Director::shutdown();
    return 0;
}
