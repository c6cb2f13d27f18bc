#include "Oscillator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Dsp.h"

namespace sfx {

namespace {

constexpr int TABLE_SIZE = 4096;

const std::array<float, TABLE_SIZE + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, TABLE_SIZE + 1> t{};
        for (int i = 0; i <= TABLE_SIZE; ++i)
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(TWO_PI * i / TABLE_SIZE));
        return t;
    }();
    return table;
}

// The fractional part of x in [0, 1); cheaper than std::floor on plain x86-64.
inline double fraction(double x) {
    double f = x - static_cast<double>(static_cast<long long>(x));
    return f < 0.0 ? f + 1.0 : f;
}

} // namespace

float fastSine(double cycles) {
    double x = fraction(cycles) * TABLE_SIZE;
    int i = static_cast<int>(x);
    double frac = x - i;
    const auto& t = sineTable();
    return static_cast<float>(t[static_cast<std::size_t>(i)] +
                              frac * (t[static_cast<std::size_t>(i) + 1] - t[static_cast<std::size_t>(i)]));
}

} // namespace sfx
