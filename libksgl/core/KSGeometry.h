#pragma once
// Points, sizes and rectangles in scene pixels: origin at the top-left, y grows downwards.

#include <cmath>
#include <string>

#include "core/KSObject.h"

struct KSPoint {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const KSPoint&) const = default;
};

struct KSSize {
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const KSSize&) const = default;
};

struct KSRect {
    KSPoint origin;
    KSSize size;
    bool operator==(const KSRect&) const = default;
};

inline constexpr KSPoint KSZeroPoint{};
inline constexpr KSRect KSZeroRect{};

constexpr KSPoint KSMakePoint(float x, float y) {
    return {x, y};
}
constexpr KSSize KSMakeSize(float w, float h) {
    return {w, h};
}
constexpr KSRect KSMakeRect(float x, float y, float w, float h) {
    return {{x, y}, {w, h}};
}

constexpr float KSMinX(const KSRect& r) {
    return r.origin.x;
}
constexpr float KSMinY(const KSRect& r) {
    return r.origin.y;
}
constexpr float KSMaxX(const KSRect& r) {
    return r.origin.x + r.size.width;
}
constexpr float KSMaxY(const KSRect& r) {
    return r.origin.y + r.size.height;
}
constexpr float KSMidX(const KSRect& r) {
    return r.origin.x + r.size.width * 0.5f;
}
constexpr float KSMidY(const KSRect& r) {
    return r.origin.y + r.size.height * 0.5f;
}
constexpr float KSWidth(const KSRect& r) {
    return r.size.width;
}
constexpr float KSHeight(const KSRect& r) {
    return r.size.height;
}

// All four edges count as inside.
constexpr bool KSPointInRect(KSPoint p, const KSRect& r) {
    return r.origin.x <= p.x && p.x <= r.origin.x + r.size.width && r.origin.y <= p.y &&
           p.y <= r.origin.y + r.size.height;
}

// Only a rectangle with both sides zero is empty.
constexpr bool KSIsEmptyRect(const KSRect& r) {
    return r.size.width == 0.0f && r.size.height == 0.0f;
}

// Rectangles that only touch along an edge do not intersect.
constexpr bool KSIntersectsRect(const KSRect& a, const KSRect& b) {
    return !(b.origin.x >= KSMaxX(a) || a.origin.x >= KSMaxX(b) || b.origin.y >= KSMaxY(a) ||
             a.origin.y >= KSMaxY(b));
}

inline float KSLength(KSPoint v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The unit vector along v; the zero point for the zero vector.
inline KSPoint KSNormalize(KSPoint v) {
    float len = KSLength(v);
    if (len == 0.0f) {
        return KSZeroPoint;
    }
    return {v.x / len, v.y / len};
}

// Texts for logging ("%@").
std::string KSDescription(KSPoint p);
std::string KSDescription(KSSize s);
std::string KSDescription(const KSRect& r);

// A shared holder of one point, for keeping points in containers of objects.
class KSPointValue : public KSObject {
public:
    static Ref<KSPointValue> initWithPoint(KSPoint p) {
        auto value = KSMake<KSPointValue>();
        value->p = p;
        return value;
    }
    KSPoint point() const { return p; }
    std::string description() const override { return KSDescription(p); }

    KSPoint p;
};
