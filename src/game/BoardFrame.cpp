// The board's frame: tiles around the irregular shape of the level's cells, worked out once per level
// and drawn every frame beneath the cells.

#include "config.h"
#include "game/Board.h"
#include "render/ImageData.h"
#include "render/Render.h"

// The map is one position larger on each side than the cells, so board coordinates are shifted by
// one: the ring corner (-1, -1) is stored at (0, 0).
FrameSet* Board::frameSetAt(std::int32_t x, std::int32_t y) const {
    return framemap ? framemap->objectAtX(x + 1, y + 1).get() : nullptr;
}

// Gives tiles only to positions without a cell. Flags are set here and not cleared, so the frame
// sets must start with all flags off.
void Board::buildFrameSet() {
    if (!framemap) {
        return;
    }
    // The loops ask about neighbours from -2 up to the size plus one, so this relies on cellAtX
    // answering null outside the board.
    auto exists = [this](std::int32_t x, std::int32_t y) { return cellAtX(x, y) != nullptr; };
    auto has = [this](std::int32_t x, std::int32_t y, int tile) {
        const FrameSet* set = frameSetAt(x, y);
        return set != nullptr && set->frame(tile);
    };
    const auto width = static_cast<std::int32_t>(SIZE_X);
    const auto height = static_cast<std::int32_t>(SIZE_Y);

    // Pass 1: straight edges and inner corners.
    for (std::int32_t x = -1; x <= width; ++x) {
        for (std::int32_t y = -1; y <= height; ++y) {
            FrameSet* f = frameSetAt(x, y);
            if (f == nullptr || exists(x, y)) {
                continue;
            }
            const bool right = exists(x + 1, y);
            const bool left = exists(x - 1, y);
            const bool below = exists(x, y + 1);
            const bool above = exists(x, y - 1);
            // Flags add up. A gap with cells to its right and below gets the edges 3 and 0 and
            // then the corner 5 as well; draw() goes by index, so the corner lands on top of the
            // edges.
            if (right) {
                f->setFrame(3);
            }
            if (left) {
                f->setFrame(1);
            }
            if (below) {
                f->setFrame(0);
            }
            if (above) {
                f->setFrame(2);
            }
            if (above && right) {
                f->setFrame(4);
            }
            if (above && left) {
                f->setFrame(7);
            }
            if (below && right) {
                f->setFrame(5);
            }
            if (below && left) {
                f->setFrame(6);
            }
        }
    }

    // Pass 2: outer corners, read from the straight edges of pass 1 only.
    for (std::int32_t x = -1; x <= width; ++x) {
        // This needs a loop of its own because it reads neighbours at x + 1 and y + 1, which the
        // first loop would not have reached yet. It sets 8 to 11 and reads 0 to 3, so the visiting
        // order does not matter.
        for (std::int32_t y = -1; y <= height; ++y) {
            FrameSet* f = frameSetAt(x, y);
            if (f == nullptr || exists(x, y)) {
                continue;
            }
            // For a lone cell at (0, 0), position (-1, 1) gets tile 10: (-1, 0) above it has edge
            // 3 and (0, 1) to its right has edge 2.
            if (has(x, y - 1, 3) && has(x + 1, y, 2)) {
                f->setFrame(10);
            }
            if (has(x + 1, y, 0) && has(x, y + 1, 3)) {
                f->setFrame(11);
            }
            if (has(x - 1, y, 0) && has(x, y + 1, 1)) {
                f->setFrame(8);
            }
            if (has(x - 1, y, 2) && has(x, y - 1, 1)) {
                f->setFrame(9);
            }
        }
    }
}

void Board::drawFrame() {
    Render* r = render().get();
    if (r == nullptr || r->isSimulating() || !framemap) {
        return; // nothing would be drawn
    }
    r->push();
    r->translate(rect().origin);
    if (CELL_DRAW_ENABLED) {
        for (const auto [x, y] : positions()) {
            const Cell* cell = cellAtX(x, y);
            // The plate count is the index into board_images, so counts outside 0 to 2 are
            // skipped.
            if (cell == nullptr || cell->plates() < 0 || cell->plates() > 2) {
                continue;
            }
            if (const ImageData* picture = board_images[static_cast<std::size_t>(cell->plates())].get()) {
                r->setImageData(picture, cell->trect());
                r->drawRect(cell->rect());
            }
        }
    }
    // These are the map's own indexes, ring included, so no shift by one is applied here.
    for (const auto [x, y] : GridPositions(framemap->width(), framemap->height())) {
        if (const FrameSet* set = framemap->objectAtX(x, y).get()) {
            set->draw();
        }
    }
    r->setImageData(nullptr);
    r->pop();
}
