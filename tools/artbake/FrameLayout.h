#pragma once
// Which of the twelve board frame tiles lie on each free position around a shape of cells: the
// rules the game's board uses, here for previews of the board art.

#include <array>
#include <vector>

// Tile indexes, in the order the board draws them.
enum FrameTile {
    FRAME_TOP,
    FRAME_RIGHT,
    FRAME_BOTTOM,
    FRAME_LEFT,
    FRAME_IN_TOP_RIGHT,
    FRAME_IN_BOTTOM_RIGHT,
    FRAME_IN_BOTTOM_LEFT,
    FRAME_IN_TOP_LEFT,
    FRAME_OUT_TOP_RIGHT,
    FRAME_OUT_BOTTOM_RIGHT,
    FRAME_OUT_BOTTOM_LEFT,
    FRAME_OUT_TOP_LEFT,
    FRAME_TILE_COUNT
};

// File names of the tiles under data/gfx/board/frame/, by index.
extern const std::array<const char*, FRAME_TILE_COUNT> FRAME_TILE_FILES;

using FrameFlags = std::array<bool, FRAME_TILE_COUNT>;

// `cells` has `columns` × `rows` entries, row-major, true where a cell exists. The result covers the
// shape and a one-position ring around it: (columns + 2) × (rows + 2) entries, row-major, the entry of
// position (x, y) at (y + 1) × (columns + 2) + (x + 1).
std::vector<FrameFlags> layFrame(const std::vector<bool>& cells, int columns, int rows);
