/*
 * Pins the edge rules that KSRect code has to share: a point on an edge is inside, yet two
 * rectangles that only touch along an edge do not intersect. The edge and middle getters are
 * checked against KSPointInRect, so a change to one side without the other fails here. Vector
 * length, normalizing and the boxed KSPointValue are covered with small exact numbers.
 */
#include "core/KSGeometry.h"

#include <gtest/gtest.h>

TEST(KSGeometry, EdgesAndCentreBoundWhatPointInRectHolds) {
    // For rectangles off the origin, fractional and partly negative: the edges are where a point stops
    // being inside, the centre lies halfway between them, and width and height are their distances.
    for (const KSRect& r :
         {KSMakeRect(10, 20, 30, 40), KSMakeRect(-7.5f, 3.25f, 5, 0.5f), KSMakeRect(-20, -10, 8, 12)}) {
        const std::string name = KSDescription(r);
        EXPECT_FLOAT_EQ(KSMaxX(r) - KSMinX(r), KSWidth(r)) << name;
        EXPECT_FLOAT_EQ(KSMaxY(r) - KSMinY(r), KSHeight(r)) << name;
        EXPECT_FLOAT_EQ(KSMidX(r) - KSMinX(r), KSMaxX(r) - KSMidX(r)) << name;
        EXPECT_FLOAT_EQ(KSMidY(r) - KSMinY(r), KSMaxY(r) - KSMidY(r)) << name;
        // Large enough to survive float rounding at these coordinates, and far smaller than the
        // thinnest side, 0.5.
        const float e = 0.01f;
        for (KSPoint on : {KSMakePoint(KSMinX(r), KSMidY(r)), KSMakePoint(KSMaxX(r), KSMidY(r)),
                           KSMakePoint(KSMidX(r), KSMinY(r)), KSMakePoint(KSMidX(r), KSMaxY(r)),
                           KSMakePoint(KSMidX(r), KSMidY(r))}) {
            EXPECT_TRUE(KSPointInRect(on, r)) << name << " " << KSDescription(on);
        }
        // Each point leaves by one edge only and keeps the other coordinate in the middle, so a
        // failure names the edge that is wrong.
        for (KSPoint off : {KSMakePoint(KSMinX(r) - e, KSMidY(r)), KSMakePoint(KSMaxX(r) + e, KSMidY(r)),
                            KSMakePoint(KSMidX(r), KSMinY(r) - e), KSMakePoint(KSMidX(r), KSMaxY(r) + e)}) {
            EXPECT_FALSE(KSPointInRect(off, r)) << name << " " << KSDescription(off);
        }
    }
    EXPECT_EQ(KSMidX(KSMakeRect(10, 20, 30, 40)), 25.0f);
    EXPECT_EQ(KSMidY(KSMakeRect(10, 20, 30, 40)), 40.0f);
}

TEST(KSGeometry, PointInRectCountsAllFourEdges) {
    // Covers x from 10 to 40 and y from 20 to 60, both ends included.
    KSRect r = KSMakeRect(10, 20, 30, 40);
    struct Case {
        KSPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},     {{40, 60}, true},      {{40, 20}, true},      {{25, 40}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{20, 60.01f}, false}, {{20, 19.99f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSPointInRect(c.p, r), c.inside) << KSDescription(c.p);
    }
}

// A side of zero alone is not enough, and negative sides do not count as empty: -1 by -1 is not an
// empty rectangle.
TEST(KSGeometry, EmptyOnlyWhenBothSidesAreZero) {
    EXPECT_TRUE(KSIsEmptyRect(KSMakeRect(5, 5, 0, 0)));
    EXPECT_FALSE(KSIsEmptyRect(KSMakeRect(0, 0, 0, 10)));
    EXPECT_FALSE(KSIsEmptyRect(KSMakeRect(0, 0, 10, 0)));
    EXPECT_FALSE(KSIsEmptyRect(KSMakeRect(0, 0, -1, -1)));
}

TEST(KSGeometry, RectanglesSharingAnEdgeDoNotIntersect) {
    KSRect a = KSMakeRect(0, 0, 10, 10);
    EXPECT_FALSE(KSIntersectsRect(a, KSMakeRect(10, 0, 10, 10)));
    EXPECT_FALSE(KSIntersectsRect(a, KSMakeRect(0, 10, 10, 10)));
    EXPECT_FALSE(KSIntersectsRect(KSMakeRect(10, 0, 10, 10), a));
    // The overlap is only half a unit each way, from 9.5 to 10.
    EXPECT_TRUE(KSIntersectsRect(a, KSMakeRect(9.5f, 9.5f, 10, 10)));
    EXPECT_TRUE(KSIntersectsRect(a, KSMakeRect(2, 2, 1, 1)));
}

TEST(KSGeometry, NormalizeAndLength) {
    // The zero vector has no direction; it comes back unchanged instead of being divided by its
    // length of 0.
    EXPECT_EQ(KSNormalize(KSZeroPoint), KSZeroPoint);
    KSPoint n = KSNormalize(KSMakePoint(3, 4));
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.y, 0.8f);
    EXPECT_FLOAT_EQ(KSLength(KSMakePoint(3, 4)), 5.0f);
}

TEST(KSGeometry, PointValueHoldsItsPoint) {
    auto value = KSPointValue::initWithPoint(KSMakePoint(1.5f, -2));
    EXPECT_EQ(value->point(), KSMakePoint(1.5f, -2));
    EXPECT_EQ(value->description(), "{1.5, -2}");
}
