/*
 * Checks a fixed-size grid of shared objects and the release list it relies on. Replacing or
 * clearing a slot hands the old object to the list, where it lives until the next drain;
 * destroying the grid releases its objects at once. A counter raised in the destructor shows when
 * each object really goes.
 */
#include "core/KSBoard.h"

#include <gtest/gtest.h>

namespace {
class Tracked : public KSObject {
public:
    // The counter belongs to the test and must outlive the object, since the destructor writes to
    // it.
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};
} // namespace

TEST(KSBoard, SlotsAreRowMajorAndEmptyAtFirst) {
    auto board = KSBoard<Tracked>::initWithWidth(3, 2);
    EXPECT_EQ(board->width(), 3u);
    EXPECT_EQ(board->height(), 2u);
    int destroyed = 0;
    auto a = KSMake<Tracked>(&destroyed);
    board->setObject(a, 2, 1);
    EXPECT_EQ(board->objectAtX(2, 1), a);
    EXPECT_EQ(board->objectAtX(1, 2), nullptr);
    EXPECT_EQ(board->objectAtX(0, 0), nullptr);
}

TEST(KSBoard, OutsideTheGridThereIsNothingAndNothingChanges) {
    auto board = KSBoard<Tracked>::initWithWidth(3, 2);
    int destroyed = 0;
    auto a = KSMake<Tracked>(&destroyed);
    // Each coordinate is checked separately. With width 3, x = 3 in row 0 would otherwise give
    // index 3, which is the slot of (0, 1).
    const int outside[][2] = {{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-100000, 5}, {3, 2}};
    for (const auto& xy : outside) {
        board->setObject(a, xy[0], xy[1]);
        EXPECT_EQ(board->objectAtX(xy[0], xy[1]), nullptr);
    }
    EXPECT_EQ(a.use_count(), 1); // the board kept no reference
    for (std::int32_t y = 0; y < 2; ++y) {
        for (std::int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(board->objectAtX(x, y), nullptr);
        }
    }
}

TEST(KSBoard, ReplacedObjectLivesUntilTheEndOfTheIteration) {
    // Empties the list first, so the count returned later covers this test's object only.
    KSDrainReleaseList();
    auto board = KSBoard<Tracked>::initWithWidth(2, 2);
    int destroyed = 0;
    board->setObject(KSMake<Tracked>(&destroyed), 1, 1);
    // A raw pointer adds no reference, so only the release list keeps the object alive after the
    // slot is cleared.
    Tracked* raw = board->objectAtX(1, 1).get();
    board->setObject(nullptr, 1, 1); // emptying the slot also defers
    EXPECT_EQ(board->objectAtX(1, 1), nullptr);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(raw->destroyed, &destroyed); // still usable
    EXPECT_EQ(KSDrainReleaseList(), 1u);
    EXPECT_EQ(destroyed, 1);
}

TEST(KSBoard, DestroyingTheGridGivesUpItsObjects) {
    int destroyed = 0;
    {
        auto board = KSBoard<Tracked>::initWithWidth(2, 1);
        board->setObject(KSMake<Tracked>(&destroyed), 0, 0);
        board->setObject(KSMake<Tracked>(&destroyed), 1, 0);
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(KSReleaseList, DrainsReleasesMadeWhileDraining) {
    KSDrainReleaseList();
    int destroyed = 0;
    struct Chain : KSObject {
        Ref<KSObject> next;
        ~Chain() override { KSReleaseLater(std::move(next)); }
    };
    auto head = KSMake<Chain>();
    head->next = KSMake<Tracked>(&destroyed);
    KSReleaseLater(std::move(head));
    EXPECT_EQ(KSPendingReleaseCount(), 1u);
    // Draining destroys the head, whose destructor queues the Tracked object; the same call must
    // pick that up, which makes two.
    EXPECT_EQ(KSDrainReleaseList(), 2u);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(KSPendingReleaseCount(), 0u);
}
