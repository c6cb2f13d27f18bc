// Nanoseconds per character to measure (Font.width) and to draw (Text) a 40-character line, in simulate
// mode, with the game's body font from the staged game root.
//
//   text_bench GAME_ROOT [iterations]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "app/Director.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "text/Font.h"
#include "text/Text.h"

int main(int argc, char** argv) {
    // The argument count is tested first, so a missing GAME_ROOT never reaches chdir. Changing
    // into the root lets the font be named by a relative path below.
    if (argc < 2 || ::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: text_bench GAME_ROOT [iterations]\n");
        return 2;
    }
    const int iterations = argc > 2 ? std::atoi(argv[2]) : 200000;
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    Director::setSize(KSMakeSize(1024, 768));
    Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
    Director::render()->setSimulate(true);
    Ref<Font> font = Director::getFont("data/fonts/body.xml");
    const std::string line = "The quick brown fox jumps over lazy dogs"; // 40 characters
    auto text = DisplayObject::make<Text>();
    text->setFont(font);
    text->setText(line);

    // Being volatile, the sum has to be written in each turn, so the compiler cannot drop the
    // calls whose results nobody else reads.
    volatile float sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        sink = sink + font->width(line);
    }
    double width_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        // No time passes and no begin or end surrounds the call, so this times the text object's
        // own work and not a whole frame.
        text->frame(0.0f);
    }
    double draw_ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    // Time is divided by turns, then by the 40 characters: 80 ms over 200,000 turns is 400 ns a
    // line, or 10 ns a character.
    std::printf("Font.width: %.1f ns per character\nText draw:  %.1f ns per character\n",
                width_ns / iterations / static_cast<double>(line.size()),
                draw_ns / iterations / static_cast<double>(line.size()));
    // The text, then the font, are let go before the context that holds the font cache is taken
    // down.
    text.reset();
    font.reset();
    Director::shutdown();
    return 0;
}
