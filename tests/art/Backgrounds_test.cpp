// The game screen's backgrounds as the board lies on them (the level backgrounds, and the screen's own for a
// level without one): the ground that shows round the board and in its gaps must stay well darker than the
// linen cells, so that the board's shape reads at a glance and the balls stay the loudest thing on screen.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "ArtFiles.h"
#include "Picture.h"

namespace {
// Relative luminance of an sRGB pixel 0x..RRGGBB (0 black, 1 white).
double luminance(std::uint32_t p) {
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> table{};
        for (std::size_t c = 0; c < table.size(); ++c) {
            const double v = static_cast<double>(c) / 255.0;
            table[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return table;
    }();
    return 0.2126 * linear[(p >> 16) & 0xFF] + 0.7152 * linear[(p >> 8) & 0xFF] + 0.0722 * linear[p & 0xFF];
}

// The mean relative luminance of the opaque pixels of the rectangle (x, y, w, h).
double meanLuminance(const Picture& p, int x, int y, int w, int h) {
    double sum = 0;
    int count = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            if ((p.at(i, j) >> 24) == 0xFF) {
                sum += luminance(p.at(i, j));
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : 0.0;
}
} // namespace

TEST(ArtBackgrounds, TheGroundUnderTheBoardIsWellDarkerThanTheCells) {
    const auto cell = loadPicture((art_test::gfxDir() / "board" / "cell.png").string());
    ASSERT_TRUE(cell) << "board/cell.png";
    const double cells = meanLuminance(*cell, 0, 0, cell->width, cell->height);

    int backgrounds = 0;
    for (const std::string& name : art_test::stagedFiles(".png")) {
        if (name.rfind("data/gfx/backgrounds/", 0) != 0 && name != "data/gfx/ui/game_background.png") {
            continue;
        }
        ++backgrounds;
        const auto p = loadPicture((art_test::stageDir() / name).string());
        ASSERT_TRUE(p) << name;
        ASSERT_EQ(p->width, 1024) << name;
        ASSERT_EQ(p->height, 768) << name;
        // The whole 17 x 9 board with its rails: (20, 200) to (1004, 736); its gaps show this ground.
        const double ground = meanLuminance(*p, 20, 200, 984, 536);
        // The contrast ratio of the web's accessibility guidelines, the cells over the ground: at least 2:1.
        EXPECT_GE((cells + 0.05) / (ground + 0.05), 2.0)
            << name << ": ground " << ground << " against the cells' " << cells << " (relative luminance)";
    }
    EXPECT_GE(backgrounds, 2) << "the screen's background and the level backgrounds are built";
}
