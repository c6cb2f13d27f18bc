// fontbake RECIPE OUTPUT.xml — bakes one bitmap font for the game (see docs/fonts.md).

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "FontBaker.h"
#include "FontRecipe.h"

// The exit status separates misuse (2) from a recipe that cannot be loaded or baked (1), so a
// calling build step can tell them apart.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontbake RECIPE OUTPUT.xml\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    std::optional<FontRecipe> recipe = KSLoadFontRecipe(argv[1], error);
    if (!recipe) {
        std::fprintf(stderr, "fontbake: %s\n", error.c_str());
        return 1;
    }
    BakeSummary summary;
    // Success is an empty string here, whereas the loader above reports failure through an empty
    // optional and puts the reason in `error`.
    error = KSBakeFont(*recipe, argv[2], &summary);
    if (!error.empty()) {
        std::fprintf(stderr, "fontbake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The clock started before the recipe was read, so the time covers loading as well as baking.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("fontbake: %s: %d glyphs, %d kerning pairs, %zu page(s), %lld ms\n", argv[2], summary.glyphs,
                summary.kernings, summary.page_files.size(), static_cast<long long>(ms.count()));
    return 0;
}
