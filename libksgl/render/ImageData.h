#pragma once
// An image on the graphics device: a rectangle inside an atlas texture, which it keeps alive.

#include <cstdint>

#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Texture;

class ImageData : public KSObject {
public:
    static Ref<ImageData> init(Ref<Texture> texture, const KSRect& rect);

    const Ref<Texture>& texture() const { return texture_; }
    // The image's own pixels in texels of its texture (without the atlas border around it).
    const KSRect& rect() const { return rect_; }
    KSSize size() const { return rect_.size; }
    std::uint32_t width() const { return static_cast<std::uint32_t>(rect_.size.width); }
    std::uint32_t height() const { return static_cast<std::uint32_t>(rect_.size.height); }

    // Normalised texture coordinates of the part r of the image (r in fractions of the image), taken one
    // texel in from each edge, with the left and top edges half a texel further in.
    KSRect get_abs_trect(const KSRect& r) const;

    std::string description() const override;

private:
    Ref<Texture> texture_;
    KSRect rect_;
};
