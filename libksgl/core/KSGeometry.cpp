/*
 * Formats points, sizes and rectangles as text in braces; %g keeps six significant digits, so
 * 1234567 comes out as 1.23457e+06.
 */
#include "core/KSGeometry.h"

#include <cstdio>

std::string KSDescription(KSPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", p.x, p.y);
    return text;
}

std::string KSDescription(KSSize s) {
    char text[64];
    std::snprintf(text, sizeof text, "{%g, %g}", s.width, s.height);
    return text;
}

std::string KSDescription(const KSRect& r) {
    return "{" + KSDescription(r.origin) + ", " + KSDescription(r.size) + "}";
}
