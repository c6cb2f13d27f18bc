#include "Bleed.h"

#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "Picture.h"

namespace {
constexpr std::uint32_t RED = 0xFFC02020u;
constexpr std::uint32_t BLUE = 0xFF2040C0u;

std::uint32_t rgb(std::uint32_t p) {
    return p & 0xFFFFFFu;
}
} // namespace

TEST(ArtBleed, TransparentPixelsTakeTheColourOfTheirVisibleNeighbours) {
    // A red pixel in a 5 x 5 picture of transparent black: every pixel, near or far, becomes red.
    Picture p(5, 5, 0);
    p.at(2, 2) = RED;
    bleedTransparentEdges(p);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(rgb(p.at(x, y)), rgb(RED)) << x << "," << y;
            EXPECT_EQ(p.at(x, y) >> 24, (x == 2 && y == 2) ? 0xFFu : 0u) << "alpha must not change";
        }
    }
}

TEST(ArtBleed, AFaintPixelCountsByItsAlpha) {
    // Between an opaque red and a barely visible blue, the gap pixel is nearly red.
    Picture p(3, 1, 0);
    p.at(0, 0) = RED;
    p.at(2, 0) = 0x08000000u | rgb(BLUE);
    bleedTransparentEdges(p);
    const std::uint32_t mid = p.at(1, 0);
    EXPECT_GT((mid >> 16) & 0xFF, 0xB0u);
    EXPECT_LT(mid & 0xFF, 0x30u);
}

TEST(ArtBleed, APictureWithNothingVisibleStaysAsItIs) {
    Picture p(4, 3, 0x00123456u);
    bleedTransparentEdges(p);
    for (const std::uint32_t px : p.pixels) {
        EXPECT_EQ(px, 0x00123456u);
    }
}

// The renderer filters bilinearly: a fully transparent pixel next to a visible one lends it its colour.
// In every built picture, such a pixel must carry a colour within the range of its visible neighbours
// (no black fringe from the SVG renderer).
TEST(ArtBleed, NoBuiltPictureHasAFringeColourNextToAVisibleEdge) {
    const auto pictures = art_test::stagedFiles(".png");
    ASSERT_GT(pictures.size(), 50u) << "the pictures are missing from " << art_test::gfxDir();
    constexpr int TOLERANCE = 2;
    for (const std::string& name : pictures) {
        const auto p = loadPicture((art_test::stageDir() / name).string());
        ASSERT_TRUE(p) << name;
        int bad = 0;
        std::string first;
        for (int y = 0; y < p->height; ++y) {
            for (int x = 0; x < p->width; ++x) {
                if ((p->at(x, y) >> 24) != 0) {
                    continue;
                }
                int lo[3] = {255, 255, 255};
                int hi[3] = {0, 0, 0};
                bool any = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= p->width || ny >= p->height ||
                            (p->at(nx, ny) >> 24) == 0) {
                            continue;
                        }
                        any = true;
                        for (int c = 0; c < 3; ++c) {
                            const int v = static_cast<int>((p->at(nx, ny) >> (16 - 8 * c)) & 0xFF);
                            lo[c] = std::min(lo[c], v);
                            hi[c] = std::max(hi[c], v);
                        }
                    }
                }
                if (!any) {
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    const int v = static_cast<int>((p->at(x, y) >> (16 - 8 * c)) & 0xFF);
                    if (v < lo[c] - TOLERANCE || v > hi[c] + TOLERANCE) {
                        if (bad++ == 0) {
                            first = std::to_string(x) + "," + std::to_string(y);
                        }
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(bad, 0) << name << ": " << bad << " fringe pixels, the first at " << first;
    }
}
