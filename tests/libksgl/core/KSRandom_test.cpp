/*
 * Checks that KSResetRand restarts KSRand at the same point of a fixed sequence, so a change to
 * the generator's arithmetic or starting state shows up as a different number.
 */
#include "core/KSRandom.h"

#include <gtest/gtest.h>

TEST(KSRandom, FirstValuesArePinned) {
    KSResetRand();
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int value : expected) {
        EXPECT_EQ(KSRand(), value);
    }
}

TEST(KSRandom, ResetReplaysTheSequenceAndValuesStayInRange) {
    KSResetRand();
    std::vector<int> first;
    for (int i = 0; i < 1000; ++i) {
        int v = KSRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, KS_RAND_MAX);
        first.push_back(v);
    }
    KSResetRand();
    for (int v : first) {
        ASSERT_EQ(KSRand(), v);
    }
}
