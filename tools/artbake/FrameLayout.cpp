/*
 * Works out the border tiles in two passes over the shape and its surrounding ring. The first sets
 * straight edges and inner corners from the cells alone; the second derives outer corners from the
 * edges the first pass left in neighbouring entries, so it cannot be merged into it. Positions
 * that hold a cell keep all their flags false.
 */
#include "FrameLayout.h"

// The order must follow FrameTile, since the enum values index this array.
const std::array<const char*, FRAME_TILE_COUNT> FRAME_TILE_FILES = {
    "top.png",
    "right.png",
    "bottom.png",
    "left.png",
    "corner_in_top_right.png",
    "corner_in_bottom_right.png",
    "corner_in_bottom_left.png",
    "corner_in_top_left.png",
    "corner_out_top_right.png",
    "corner_out_bottom_right.png",
    "corner_out_bottom_left.png",
    "corner_out_top_left.png",
};

std::vector<FrameFlags> layFrame(const std::vector<bool>& cells, int columns, int rows) {
    const int stride = columns + 2;
    std::vector<FrameFlags> flags(static_cast<std::size_t>(stride * (rows + 2)), FrameFlags{});
    // Positions outside the grid count as empty, which lets the passes probe past its border.
    const auto cell = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < columns && y < rows &&
               cells[static_cast<std::size_t>(y * columns + x)];
    };
    const auto at = [&](int x, int y) -> FrameFlags* {
        if (x < -1 || y < -1 || x > columns || y > rows) {
            return nullptr;
        }
        return &flags[static_cast<std::size_t>((y + 1) * stride + (x + 1))];
    };
    const auto has = [&](int x, int y, FrameTile tile) {
        const FrameFlags* f = at(x, y);
        return f != nullptr && (*f)[tile];
    };
    // Straight edges and inner corners on every free position next to a cell.
    for (int x = -1; x <= columns; ++x) {
        for (int y = -1; y <= rows; ++y) {
            if (cell(x, y)) {
                continue;
            }
            FrameFlags& f = *at(x, y);
            // A tile is named for the side of the cell it borders: the left edge lies on the free
            // position whose right neighbour is a cell.
            f[FRAME_LEFT] = cell(x + 1, y);
            f[FRAME_RIGHT] = cell(x - 1, y);
            f[FRAME_TOP] = cell(x, y + 1);
            f[FRAME_BOTTOM] = cell(x, y - 1);
            f[FRAME_IN_TOP_RIGHT] = cell(x, y - 1) && cell(x + 1, y);
            f[FRAME_IN_TOP_LEFT] = cell(x, y - 1) && cell(x - 1, y);
            f[FRAME_IN_BOTTOM_RIGHT] = cell(x, y + 1) && cell(x + 1, y);
            f[FRAME_IN_BOTTOM_LEFT] = cell(x, y + 1) && cell(x - 1, y);
        }
    }
    // Outer corners, from the straight edges of the neighbours.
    for (int x = -1; x <= columns; ++x) {
        for (int y = -1; y <= rows; ++y) {
            if (cell(x, y)) {
                continue;
            }
            FrameFlags& f = *at(x, y);
            // For a single cell at (0, 0), position (-1, 1) has a left edge above it and a bottom
            // edge to its right, so it gets the bottom-left outer corner, at index 2 × 3 + 0 = 6.
            if (has(x, y - 1, FRAME_LEFT) && has(x + 1, y, FRAME_BOTTOM)) {
                f[FRAME_OUT_BOTTOM_LEFT] = true;
            }
            if (has(x + 1, y, FRAME_TOP) && has(x, y + 1, FRAME_LEFT)) {
                f[FRAME_OUT_TOP_LEFT] = true;
            }
            if (has(x - 1, y, FRAME_TOP) && has(x, y + 1, FRAME_RIGHT)) {
                f[FRAME_OUT_TOP_RIGHT] = true;
            }
            if (has(x - 1, y, FRAME_BOTTOM) && has(x, y - 1, FRAME_RIGHT)) {
                f[FRAME_OUT_BOTTOM_RIGHT] = true;
            }
        }
    }
    return flags;
}
