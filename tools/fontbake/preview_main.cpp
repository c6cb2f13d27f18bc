// fontpreview OUTPUT.png [--scale N] [--background RRGGBB] FONT.xml RRGGBB "text" [FONT.xml RRGGBB "text"
// ...]
//
// Draws each text on its own line with the given font and tint, the way the engine draws text,
// on a plain background, and saves the picture (enlarged N times without smoothing, to look at
// single pixels).

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BakedFont.h"
#include "core/KSPNG.h"
#include "text/Font.h"

namespace {

struct Line {
    BakedFont font;
    std::uint32_t tint = 0xFFFFFFFF;
    std::u16string text;
};

// Forces the alpha byte to FF, so "FF8000" becomes 0xFFFF8000. Parsing stops at the first
// character that is not a hex digit, so text without any gives opaque black.
std::uint32_t color(const char* hex) {
    return 0xFF000000u | static_cast<std::uint32_t>(std::strtoul(hex, nullptr, 16));
}

} // namespace

int main(int argc, char** argv) {
    // Five is the program name, the output and one complete font, tint and text group.
    if (argc < 5) {
        std::fprintf(
            stderr,
            "usage: fontpreview OUTPUT.png [--scale N] [--background RRGGBB] FONT.xml RRGGBB TEXT ...\n");
        return 2;
    }
    SDL_Init(0);
    const std::string output = argv[1];
    int scale = 1;
    std::uint32_t background = 0xFFF3E7CF; // cream paper
    std::vector<Line> lines;
    // The loop header has no step because each branch consumes its own number of arguments.
    // Options may therefore stand between text lines; they apply to the whole picture, and the
    // last one given wins.
    for (int i = 2; i < argc;) {
        const std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            // `atoi` gives 0 for text that is not a number, which the clamp turns into 1, so the
            // later divisions by `scale` are never by zero.
            scale = std::clamp(std::atoi(argv[i + 1]), 1, 8);
            i += 2;
        } else if (arg == "--background" && i + 1 < argc) {
            background = color(argv[i + 1]);
            i += 2;
        } else if (i + 2 < argc) {
            Line line;
            std::string error;
            if (!line.font.load(arg, error)) {
                std::fprintf(stderr, "fontpreview: %s\n", error.c_str());
                return 1;
            }
            line.tint = color(argv[i + 1]);
            line.text = KSWideChars(argv[i + 2]);
            lines.push_back(std::move(line));
            i += 3;
        } else {
            std::fprintf(stderr, "fontpreview: a line needs a font, a tint and a text\n");
            return 2;
        }
    }
    const int margin = 8;
    int width = 0;
    // Starts with the top margin; each line then adds its own height and the margin below it. Two
    // lines of 20 pixels give 8 + 28 + 28 = 64.
    int height = margin;
    for (const Line& line : lines) {
        width = std::max(width, line.font.width(line.text));
        height += line.font.lineHeight() + margin;
    }
    PreviewCanvas canvas(width + 2 * margin, height, background);
    int y = margin;
    for (const Line& line : lines) {
        line.font.draw(canvas, line.text, margin, y, line.tint);
        y += line.font.lineHeight() + margin;
    }
    // The cast comes first so that the whole product is computed as `size_t` rather than `int`.
    std::vector<std::uint32_t> big(static_cast<std::size_t>(canvas.width) * scale * canvas.height * scale);
    for (int py = 0; py < canvas.height * scale; ++py) {
        for (int px = 0; px < canvas.width * scale; ++px) {
            // Integer division repeats each source pixel in a square block: at scale 3, columns 0
            // to 2 read source column 0 and columns 3 to 5 read column 1.
            big[static_cast<std::size_t>(py) * canvas.width * scale + px] =
                canvas.argb[static_cast<std::size_t>(py / scale) * canvas.width + px / scale];
        }
    }
    std::string error =
        KSSavePNG(output, canvas.width * scale, canvas.height * scale, big.data(), canvas.width * scale);
    if (!error.empty()) {
        std::fprintf(stderr, "fontpreview: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
