#pragma once
// A fixed-size grid of shared references, row-major: the slot of (x, y) is x + y × width.

#include <cstdint>
#include <vector>

#include "core/KSObject.h"

template <class T> class KSBoard : public KSObject {
public:
    static Ref<KSBoard> initWithWidth(std::uint32_t width, std::uint32_t height) {
        auto board = KSMake<KSBoard>();
        board->width_ = width;
        board->height_ = height;
        board->cells.resize(static_cast<std::size_t>(width) * height);
        return board;
    }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // The object in slot (x, y); nothing outside the grid.
    const Ref<T>& objectAtX(std::int32_t x, std::int32_t y) const {
        static const Ref<T> none;
        if (!contains(x, y)) {
            return none;
        }
        return cells[index(x, y)];
    }

    // Stores `object` in slot (x, y); outside the grid nothing happens. The displaced object stays
    // alive until the end of the current main-loop iteration.
    void setObject(Ref<T> object, std::int32_t x, std::int32_t y) {
        if (!contains(x, y)) {
            return;
        }
        Ref<T>& slot = cells[index(x, y)];
        KSReleaseLater(std::move(slot));
        slot = std::move(object);
    }

    bool contains(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < width_ &&
               static_cast<std::uint32_t>(y) < height_;
    }

private:
    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width_;
    }

    std::vector<Ref<T>> cells;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};
