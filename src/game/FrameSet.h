#pragma once
// The frame tiles of one position of the board or of the ring around it: which of the twelve tile
// pictures to draw over the position's cell rectangle.

#include <array>
#include <cstdint>

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class ImageData;

class FrameSet : public KSObject {
public:
    static constexpr int kTileCount = 12;
    // The board's tile pictures, in tile order. Not owned: the board keeps them for its whole life and
    // outlives every frame set it draws.
    using Images = std::array<const ImageData*, kTileCount>;

    // All twelve flags off.
    static Ref<FrameSet> initWithRect(const KSRect& rect, const Images& images);

    // Sets a tile's flag; indexes outside 0 … 11 are ignored.
    void setFrame(int index);
    // A tile's flag; false outside 0 … 11.
    bool frame(int index) const;
    // Draws every set tile, in index order, with the director's renderer (nothing without one).
    void draw() const;
    const KSRect& rect() const { return rect_; }

private:
    KSRect rect_;
    std::array<bool, kTileCount> frames{};
    Images imdatas{};
};
