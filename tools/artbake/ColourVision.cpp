/*
 * Converts packed sRGB colours to linear light, passes them through a deficiency matrix when one
 * is asked for, and measures how far apart the results look. The closest-pair search chains these
 * steps: each colour is simulated, turned into Lab once, and then compared with every later colour
 * in the list. The functions share only constants and keep no state between calls.
 */
#include "ColourVision.h"

#include <cmath>
#include <limits>

namespace {
// Undoes the sRGB transfer curve for a channel of 0 to 255, giving 0 to 1. Channels up to 10 fall
// on the straight part (10 / 255 = 0.0392), and 11 upwards on the power curve.
double toLinear(std::uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The inverse of toLinear, with rounding to the nearest byte. Clamping comes first, because a
// matrix product can leave the range 0 to 1 and would otherwise spill into the neighbouring
// channel when packed.
std::uint32_t toByte(double linear) {
    const double l = linear < 0 ? 0 : (linear > 1 ? 1 : linear);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<std::uint32_t>(std::lround(c * 255));
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes, "A Physiologically-based Model for Simulation of Color Vision
// Deficiency" (2009), severity 1.0.
constexpr Matrix PROTANOPIA = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};
constexpr Matrix DEUTERANOPIA = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix TRITANOPIA = {
    {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};

constexpr double PI = 3.14159265358979323846;
double degrees(double radians) {
    return radians * 180.0 / PI;
}
double radians(double degrees) {
    return degrees * PI / 180.0;
}
} // namespace

std::string_view visionName(Vision vision) {
    switch (vision) {
    case Vision::normal:
        return "normal";
    case Vision::protanopia:
        return "protanopia";
    case Vision::deuteranopia:
        return "deuteranopia";
    case Vision::tritanopia:
        return "tritanopia";
    }
    return "normal";
}

std::uint32_t simulateVision(std::uint32_t rgb, Vision vision) {
    const Matrix* m = nullptr;
    switch (vision) {
    case Vision::normal:
        return rgb & 0xFFFFFF;
    case Vision::protanopia:
        m = &PROTANOPIA;
        break;
    case Vision::deuteranopia:
        m = &DEUTERANOPIA;
        break;
    case Vision::tritanopia:
        m = &TRITANOPIA;
        break;
    }
    const double in[3] = {toLinear((rgb >> 16) & 0xFF), toLinear((rgb >> 8) & 0xFF), toLinear(rgb & 0xFF)};
    std::uint32_t out = 0;
    for (int row = 0; row < 3; ++row) {
        const auto& r = (*m)[static_cast<std::size_t>(row)];
        // The coefficients of a row add up to about 1, so greys stay grey. Single products can
        // overshoot: pure green under protanopia gives 1.052583 for red, which is stored as 255.
        const double v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2];
        out = (out << 8) | toByte(v);
    }
    return out;
}

Lab labFromRgb(std::uint32_t rgb) {
    const double r = toLinear((rgb >> 16) & 0xFF);
    const double g = toLinear((rgb >> 8) & 0xFF);
    const double b = toLinear(rgb & 0xFF);
    // sRGB (D65) to XYZ, normalised by the D65 white point.
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / 1.0;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    // Cube root with a straight piece near black, where the root would be too steep. The two meet
    // at t = (6/29)^3, where both give 6/29.
    const auto f = [](double t) {
        constexpr double delta = 6.0 / 29.0;
        return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
    };
    // For a grey the three f values are nearly equal, so a and b come out close to 0; white gives
    // l close to 100.
    return Lab{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deltaE2000(const Lab& p, const Lab& q) {
    // Sharma, Wu and Dalal, "The CIEDE2000 Color-Difference Formula" (2005), equations 1-22.
    const double c1 = std::hypot(p.a, p.b);
    const double c2 = std::hypot(q.a, q.b);
    const double c_mean = (c1 + c2) / 2;
    const double c7 = std::pow(c_mean, 7);
    // Stretches the a axis for colours of low chroma: the factor 1 + g is near 1.5 close to grey
    // and falls towards 1 as the mean chroma grows.
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a;
    const double a2 = (1 + g) * q.a;
    const double cp1 = std::hypot(a1, p.b);
    const double cp2 = std::hypot(a2, q.b);
    // Hue angle in degrees from 0 up to 360, with 0 standing in for a colour that has no hue.
    const auto hue = [](double b, double a) {
        if (a == 0 && b == 0) {
            return 0.0;
        }
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double hp1 = hue(p.b, a1);
    const double hp2 = hue(q.b, a2);
    const double dl = q.l - p.l;
    const double dc = cp2 - cp1;
    double dh = 0;
    // Takes the shorter way round the hue circle: hues 350 and 20 differ by -330, which becomes
    // 30. If either colour is grey the difference stays 0.
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180) {
            dh -= 360;
        } else if (dh < -180) {
            dh += 360;
        }
    }
    const double d_big_h = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    const double l_mean = (p.l + q.l) / 2;
    const double cp_mean = (cp1 + cp2) / 2;
    // The plain sum is kept when one colour is grey: its hue is 0, so the sum is the other
    // colour's hue. Otherwise the mean must lie on the shorter arc: 350 and 20 give (370 - 360) /
    // 2 = 5, not 185.
    double hp_mean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(hp1 - hp2) <= 180) {
            hp_mean = (hp1 + hp2) / 2;
        } else if (hp1 + hp2 < 360) {
            hp_mean = (hp1 + hp2 + 360) / 2;
        } else {
            hp_mean = (hp1 + hp2 - 360) / 2;
        }
    }
    const double t = 1 - 0.17 * std::cos(radians(hp_mean - 30)) + 0.24 * std::cos(radians(2 * hp_mean)) +
                     0.32 * std::cos(radians(3 * hp_mean + 6)) - 0.20 * std::cos(radians(4 * hp_mean - 63));
    const double d_theta = 30 * std::exp(-std::pow((hp_mean - 275) / 25, 2));
    const double cp7 = std::pow(cp_mean, 7);
    const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
    const double sc = 1 + 0.045 * cp_mean;
    const double sh = 1 + 0.015 * cp_mean * t;
    // Couples chroma and hue differences around hue 275, where d_theta peaks; far from it the term
    // fades to almost nothing.
    const double rt = -std::sin(radians(2 * d_theta)) * rc;
    const double tl = dl / sl;
    const double tc = dc / sc;
    const double th = d_big_h / sh;
    return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

PairDifference closestPair(const std::vector<std::uint32_t>& colours, Vision vision) {
    std::vector<Lab> seen;
    seen.reserve(colours.size());
    for (const std::uint32_t c : colours) {
        seen.push_back(labFromRgb(simulateVision(c, vision)));
    }
    // Starting from infinity lets the first pair win. The strict comparison keeps the earliest
    // pair on a tie, and a list of fewer than two colours returns indexes 0 and 0 with an infinite
    // difference.
    PairDifference best{0, 0, std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        for (std::size_t j = i + 1; j < seen.size(); ++j) {
            const double d = deltaE2000(seen[i], seen[j]);
            if (d < best.difference) {
                best = PairDifference{i, j, d};
            }
        }
    }
    return best;
}
