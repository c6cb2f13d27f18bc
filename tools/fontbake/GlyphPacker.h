#pragma once
// Places glyph cells on as few pages as possible: cells sorted by height go onto shelves, filled
// left to right and top to bottom (a shorter cell may still fill the end of an earlier shelf),
// with a fixed gap between cells and along the page edges.

#include <string>
#include <vector>

struct PackCell {
    int page = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct PackPage {
    int width = 0; // the used part of the page: the right-most and lowest cell plus the gap
    int height = 0;
};

struct PackResult {
    std::vector<PackCell> cells; // one per requested size, in request order
    std::vector<PackPage> pages;
    std::string error; // empty on success
};

// Packs cells of the given sizes (width, height) onto pages of at most `page_width` ×
// `page_height` pixels, keeping `spacing` empty pixels between any two cells and between a cell and
// the page edge. Cells of zero width or height take no room: they stay at page 0, (0, 0). The
// order of the result does not depend on anything but the sizes, so a bake is reproducible.
// Fails (with `error` set and no cells) when a cell cannot fit on an empty page.
PackResult KSPackGlyphCells(const std::vector<PackCell>& sizes, int page_width, int page_height, int spacing);
