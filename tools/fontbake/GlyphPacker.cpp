#include "GlyphPacker.h"

#include <algorithm>

PackResult KSPackGlyphCells(const std::vector<PackCell>& sizes, int page_width, int page_height, int spacing) {
    PackResult result;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PackCell& s = sizes[i];
        if (s.width <= 0 || s.height <= 0) {
            continue;
        }
        if (s.width + 2 * spacing > page_width || s.height + 2 * spacing > page_height) {
            result.error = "a cell of " + std::to_string(s.width) + " x " + std::to_string(s.height) +
                           " pixels does not fit a page of " + std::to_string(page_width) + " x " +
                           std::to_string(page_height);
            return result;
        }
        order.push_back(i);
    }
    // Tallest first, so each shelf wastes little height; ties by width, then by request order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (sizes[a].height != sizes[b].height) {
            return sizes[a].height > sizes[b].height;
        }
        return sizes[a].width > sizes[b].width;
    });

    result.cells.resize(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        result.cells[i].width = std::max(sizes[i].width, 0);
        result.cells[i].height = std::max(sizes[i].height, 0);
    }
    int page = 0;
    int x = spacing;
    int y = spacing;
    int shelf_height = 0;
    if (!order.empty()) {
        result.pages.push_back({});
    }
    for (std::size_t i : order) {
        PackCell& cell = result.cells[i];
        if (x + cell.width + spacing > page_width) {
            x = spacing;
            y += shelf_height + spacing;
            shelf_height = 0;
        }
        if (y + cell.height + spacing > page_height) {
            ++page;
            result.pages.push_back({});
            x = spacing;
            y = spacing;
            shelf_height = 0;
        }
        cell.page = page;
        cell.x = x;
        cell.y = y;
        x += cell.width + spacing;
        shelf_height = std::max(shelf_height, cell.height);
        PackPage& used = result.pages[static_cast<std::size_t>(page)];
        used.width = std::max(used.width, cell.x + cell.width + spacing);
        used.height = std::max(used.height, cell.y + cell.height + spacing);
    }
    return result;
}
