// The board frame tiles join without a seam: wherever two tiles meet on neighbouring positions, the
// pixels on either side of the join must continue each other.

#include <gtest/gtest.h>

#include <cmath>

#include "ArtFiles.h"
#include "Picture.h"

namespace {
Picture tile(const std::string& name) {
    const auto p = loadPicture((art_test::gfxDir() / "board" / "frame" / (name + ".png")).string());
    EXPECT_TRUE(p) << name;
    return p ? *p : Picture(56, 56);
}

// Premultiplied channels, so that the colour of invisible pixels does not count.
double channel(std::uint32_t p, int c) {
    return ((p >> (16 - 8 * c)) & 0xFF) * ((p >> 24) / 255.0);
}

// Mean difference per channel (0…255) between the last column (or row) of `first` and the first column
// (or row) of `second`, and whether both carry any wood there at all.
double joinDifference(const Picture& first, const Picture& second, bool horizontal) {
    double sum = 0;
    for (int i = 0; i < 56; ++i) {
        const std::uint32_t a = horizontal ? first.at(55, i) : first.at(i, 55);
        const std::uint32_t b = horizontal ? second.at(0, i) : second.at(i, 0);
        for (int c = 0; c < 3; ++c) {
            sum += std::fabs(channel(a, c) - channel(b, c));
        }
        sum += std::fabs(static_cast<double>(a >> 24) - static_cast<double>(b >> 24));
    }
    return sum / (56 * 4);
}

int opaqueAlong(const Picture& p, bool column, int at) {
    int n = 0;
    for (int i = 0; i < 56; ++i) {
        n += ((column ? p.at(at, i) : p.at(i, at)) >> 24) == 0xFF ? 1 : 0;
    }
    return n;
}
} // namespace

TEST(ArtFrameTiles, NeighbouringTilesContinueEachOther) {
    // Every pair of tiles that the board's frame rules can put side by side (left | right) or one above
    // the other (upper / lower).
    struct Join {
        const char* first;
        const char* second;
        bool horizontal;
    };
    const Join joins[] = {
        {"top", "top", true},
        {"corner_out_top_left", "top", true},
        {"top", "corner_out_top_right", true},
        {"bottom", "bottom", true},
        {"corner_out_bottom_left", "bottom", true},
        {"bottom", "corner_out_bottom_right", true},
        {"left", "left", false},
        {"corner_out_top_left", "left", false},
        {"left", "corner_out_bottom_left", false},
        {"right", "right", false},
        {"corner_out_top_right", "right", false},
        {"right", "corner_out_bottom_right", false},
    };
    for (const Join& j : joins) {
        const Picture a = tile(j.first);
        const Picture b = tile(j.second);
        // the rail really reaches the join on both sides (16 px of opaque wood)
        EXPECT_GE(opaqueAlong(a, j.horizontal, 55), 14) << j.first;
        EXPECT_GE(opaqueAlong(b, j.horizontal, 0), 14) << j.second;
        EXPECT_LT(joinDifference(a, b, j.horizontal), 3.0)
            << j.first << (j.horizontal ? " | " : " / ") << j.second;
    }
}

TEST(ArtFrameTiles, RailsLieOnTheSideOfTheirCell) {
    // A straight tile carries its rail along the edge it shares with the cell, and leaves the opposite
    // edge free (the frame must never cover a cell beyond its position).
    struct Case {
        const char* name;
        bool column;
        int near;
        int far;
    };
    const Case cases[] = {
        {"top", false, 55, 0},
        {"bottom", false, 0, 55},
        {"left", true, 55, 0},
        {"right", true, 0, 55},
    };
    for (const Case& c : cases) {
        const Picture p = tile(c.name);
        EXPECT_EQ(opaqueAlong(p, c.column, c.near), 56) << c.name;
        EXPECT_EQ(opaqueAlong(p, c.column, c.far), 0) << c.name;
    }
}
