#include "core/KSGeometry.h"

#include <gtest/gtest.h>

TEST(KSGeometry, RectangleEdgesAndCentre) {
    KSRect r = KSMakeRect(10, 20, 30, 40);
    EXPECT_EQ(KSMinX(r), 10);
    EXPECT_EQ(KSMinY(r), 20);
    EXPECT_EQ(KSMaxX(r), 40);
    EXPECT_EQ(KSMaxY(r), 60);
    EXPECT_EQ(KSMidX(r), 25);
    EXPECT_EQ(KSMidY(r), 40);
    EXPECT_EQ(KSWidth(r), 30);
    EXPECT_EQ(KSHeight(r), 40);
}

TEST(KSGeometry, PointInRectCountsAllFourEdges) {
    KSRect r = KSMakeRect(10, 20, 30, 40);
    struct Case {
        KSPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{40, 60}, true}, {{40, 20}, true}, {{25, 40}, true},
        {{9.99f, 30}, false}, {{40.01f, 30}, false}, {{20, 60.01f}, false}, {{20, 19.99f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSPointInRect(c.p, r), c.inside) << KSDescription(c.p);
    }
}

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
    EXPECT_TRUE(KSIntersectsRect(a, KSMakeRect(9.5f, 9.5f, 10, 10)));
    EXPECT_TRUE(KSIntersectsRect(a, KSMakeRect(2, 2, 1, 1)));
}

TEST(KSGeometry, NormalizeAndLength) {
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
