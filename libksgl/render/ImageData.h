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
    // The part of the image that can show (in fractions of the image): its texels that are not fully
    // transparent, and one texel around them for filtering. Drawing leaves out the rest. The whole image
    // unless set (an image whose texels change later keeps the whole).
    const KSRect& visiblePart() const { return visible_; }
    void setVisiblePart(const KSRect& part) { visible_ = part; }

    std::string description() const override;

private:
    Ref<Texture> texture_;
    KSRect rect_;
    KSRect visible_ = KSMakeRect(0, 0, 1, 1);
};
