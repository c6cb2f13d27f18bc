#pragma once
// The positions of a grid in the board's scan order: column by column, x outer and y inner. The rules
// depend on that order (the order of random draws, which of equally good moves is found first), so
// every walk over the board goes through here. Coordinates are signed, as the board's lookups take
// them: `for (const auto [x, y] : GridPositions(SIZE_X, SIZE_Y))`.

#include <cstdint>

struct GridPosition {
    std::int32_t x;
    std::int32_t y;
};

class GridPositions {
public:
    GridPositions(std::uint32_t width, std::uint32_t height)
        : width(static_cast<std::int32_t>(width)), height(static_cast<std::int32_t>(height)) {}

    class Iterator {
    public:
        Iterator(GridPosition at, std::int32_t height) : at(at), height(height) {}
        GridPosition operator*() const { return at; }
        Iterator& operator++() {
            if (++at.y >= height) {
                at.y = 0;
                ++at.x;
            }
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at.x != other.at.x || at.y != other.at.y; }

    private:
        GridPosition at;
        std::int32_t height;
    };

    Iterator begin() const { return {{0, 0}, height}; }
    // An empty grid ends where it begins.
    Iterator end() const { return {{width > 0 && height > 0 ? width : 0, 0}, height}; }

private:
    std::int32_t width;
    std::int32_t height;
};
