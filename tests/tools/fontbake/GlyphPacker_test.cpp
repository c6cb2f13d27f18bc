#include "GlyphPacker.h"

#include <gtest/gtest.h>

namespace {

// Two cells overlap, or come closer than `gap` pixels, on the same page.
bool tooClose(const PackCell& a, const PackCell& b, int gap) {
    if (a.page != b.page) {
        return false;
    }
    return a.x < b.x + b.width + gap && b.x < a.x + a.width + gap && a.y < b.y + b.height + gap &&
           b.y < a.y + a.height + gap;
}

void expectValidPacking(const std::vector<PackCell>& sizes, const PackResult& r, int page_w, int page_h,
                        int gap) {
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.cells.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const PackCell& c = r.cells[i];
        EXPECT_EQ(c.width, sizes[i].width) << i;
        EXPECT_EQ(c.height, sizes[i].height) << i;
        if (c.width == 0 || c.height == 0) {
            continue;
        }
        ASSERT_GE(c.page, 0);
        ASSERT_LT(static_cast<std::size_t>(c.page), r.pages.size());
        const PackPage& page = r.pages[static_cast<std::size_t>(c.page)];
        EXPECT_LE(page.width, page_w);
        EXPECT_LE(page.height, page_h);
        EXPECT_GE(c.x, gap) << i;
        EXPECT_GE(c.y, gap) << i;
        EXPECT_LE(c.x + c.width + gap, page.width) << i;
        EXPECT_LE(c.y + c.height + gap, page.height) << i;
        for (std::size_t j = i + 1; j < sizes.size(); ++j) {
            if (r.cells[j].width > 0 && r.cells[j].height > 0) {
                EXPECT_FALSE(tooClose(c, r.cells[j], gap)) << i << " and " << j;
            }
        }
    }
}

} // namespace

TEST(GlyphPacker, CellsKeepTheirGapAndStayOnTheirPage) {
    // Mixed sizes, including a space (no ink) and cells as tall as the page allows.
    std::vector<PackCell> sizes;
    for (int i = 0; i < 60; ++i) {
        sizes.push_back({0, 0, 0, 3 + (i * 7) % 13, 4 + (i * 5) % 11});
    }
    sizes.push_back({0, 0, 0, 0, 0});
    sizes.push_back({0, 0, 0, 10, 60}); // 60 + 2 × 2 = the page height
    for (int gap : {0, 1, 2}) {
        PackResult r = KSPackGlyphCells(sizes, 64, 60 + 2 * gap, gap);
        expectValidPacking(sizes, r, 64, 60 + 2 * gap, gap);
        EXPECT_EQ(r.cells[60].page, 0);
        EXPECT_EQ(r.cells[60].x, 0);
    }
}

TEST(GlyphPacker, OverflowStartsANewPageAndPagesAreTrimmed) {
    // Sixteen 10 × 10 cells with gap 2 fit five to a row on a 62-wide page (2 + 5 × 12 = 62);
    // a 40-high page holds three rows (2 + 3 × 12 = 38), so the last cell goes to a second page.
    std::vector<PackCell> sizes(16, PackCell{0, 0, 0, 10, 10});
    PackResult r = KSPackGlyphCells(sizes, 62, 40, 2);
    expectValidPacking(sizes, r, 62, 40, 2);
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.pages[0].width, 62);
    EXPECT_EQ(r.pages[0].height, 38);
    EXPECT_EQ(r.pages[1].width, 14); // one cell: 2 + 10 + 2
    EXPECT_EQ(r.pages[1].height, 14);
}

TEST(GlyphPacker, TallestCellsShareTheFirstShelf) {
    std::vector<PackCell> sizes{{0, 0, 0, 5, 5}, {0, 0, 0, 5, 20}, {0, 0, 0, 5, 12}};
    PackResult r = KSPackGlyphCells(sizes, 100, 100, 1);
    expectValidPacking(sizes, r, 100, 100, 1);
    EXPECT_EQ(r.cells[1].x, 1); // tallest first
    EXPECT_EQ(r.cells[2].x, 7);
    EXPECT_EQ(r.cells[0].x, 13);
    EXPECT_EQ(r.pages[0].height, 22);
}

TEST(GlyphPacker, ACellLargerThanAPageIsAnError) {
    for (PackCell big : {PackCell{0, 0, 0, 61, 5}, PackCell{0, 0, 0, 5, 61}}) {
        PackResult r = KSPackGlyphCells({PackCell{0, 0, 0, 4, 4}, big}, 64, 64, 2);
        EXPECT_NE(r.error, "");
        EXPECT_TRUE(r.cells.empty());
    }
    EXPECT_EQ(KSPackGlyphCells({PackCell{0, 0, 0, 60, 60}}, 64, 64, 2).error, "");
}
