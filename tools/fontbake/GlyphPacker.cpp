#include "GlyphPacker.h"

#include <algorithm>

PackResult KSPackGlyphCells(const std::vector<PackCell>& sizes, int page_width, int page_height,
                            int spacing) {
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
    // Shelves in the order they were opened; a cell goes to the first one with room left at its
    // right end (they are at least as tall as the cell, which comes later in height order), else
    // to a new shelf on the first page with room for it, else to a new page.
    struct Shelf {
        int page, y, height, x;
    };
    std::vector<Shelf> shelves;
    std::vector<int> bottoms; // per page: y where the next shelf would start
    for (std::size_t i : order) {
        PackCell& cell = result.cells[i];
        Shelf* target = nullptr;
        for (Shelf& shelf : shelves) {
            if (shelf.height >= cell.height && shelf.x + cell.width + spacing <= page_width) {
                target = &shelf;
                break;
            }
        }
        if (target == nullptr) {
            // A new shelf on the first page with room below its shelves.
            std::size_t page = 0;
            while (page < bottoms.size() && bottoms[page] + cell.height + spacing > page_height) {
                ++page;
            }
            if (page == bottoms.size()) {
                bottoms.push_back(spacing);
                result.pages.push_back({});
            }
            shelves.push_back({static_cast<int>(page), bottoms[page], cell.height, spacing});
            bottoms[page] += cell.height + spacing;
            target = &shelves.back();
        }
        cell.page = target->page;
        cell.x = target->x;
        cell.y = target->y;
        target->x += cell.width + spacing;
        PackPage& used = result.pages[static_cast<std::size_t>(cell.page)];
        used.width = std::max(used.width, cell.x + cell.width + spacing);
        used.height = std::max(used.height, cell.y + cell.height + spacing);
    }
    return result;
}
