#pragma once
// In-place forward Fisher–Yates shuffle drawing from the game's random generator.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/KSRandom.h"

// Exchanges element i with element i + (r mod (n − i)) for i = 0 … n − 1, r the next KSRand value.
// A list of fewer than two elements is left alone and draws nothing.
template <class T> void ShuffleArray(std::vector<T>& array) {
    const std::size_t n = array.size();
    if (n < 2) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t j = i + static_cast<std::size_t>(KSRand()) % (n - i);
        std::swap(array[i], array[j]);
    }
}
