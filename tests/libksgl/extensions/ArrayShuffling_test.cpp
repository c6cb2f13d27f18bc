/*
 * Pins down the shuffle's exact draws and swaps from a reset generator, so a change in either is
 * noticed even if the result is still a valid shuffle.
 */
#include "extensions/ArrayShuffling.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(ShuffleArray, FewerThanTwoElementsDrawNothing) {
    KSResetRand();
    std::vector<int> one{7};
    std::vector<int> none;
    ShuffleArray(one);
    ShuffleArray(none);
    EXPECT_EQ(one, std::vector<int>{7});
    // The state is 1 right after a reset, so finding 1 here means nothing was drawn.
    EXPECT_EQ(KSRandState(), 1u);
}

TEST(ShuffleArray, ForwardFisherYatesWithOneDrawPerElement) {
    KSResetRand();
    std::vector<int> values{0, 1, 2, 3, 4};
    // The array goes through 3 1 2 0 4, then 3 0 2 1 4, and ends as 3 0 2 4 1.
    ShuffleArray(values);
    // Draws 16838, 5758, 10113, 17515, 31051:
    // i=0: 16838 % 5 = 3 → swap 0,3; i=1: 5758 % 4 = 2 → swap 1,3; i=2: 10113 % 3 = 0;
    // i=3: 17515 % 2 = 1 → swap 3,4; i=4: 31051 % 1 = 0.
    EXPECT_EQ(values, (std::vector<int>{3, 0, 2, 4, 1}));
    EXPECT_EQ(KSRand(), 5627); // exactly five values were drawn
}

TEST(ShuffleArray, KeepsEveryElement) {
    KSResetRand();
    std::vector<int> values(153);
    for (int i = 0; i < 153; ++i) {
        values[static_cast<std::size_t>(i)] = i;
    }
    ShuffleArray(values);
    // Sorted, the values must be 0 to 152 again; a lost or doubled one would break the run.
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 153; ++i) {
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    }
}
