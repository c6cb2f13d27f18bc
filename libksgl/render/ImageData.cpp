/*
 * Makes an image from an atlas texture and a rectangle in it, and turns fractions of the image
 * into the coordinates that drawing samples with.
 */
#include "render/ImageData.h"

#include "core/KSLog.h"
#include "render/Texture.h"

Ref<ImageData> ImageData::init(Ref<Texture> texture, const KSRect& rect) {
    auto image = KSMake<ImageData>();
    image->texture_ = std::move(texture);
    image->rect_ = rect;
    return image;
}

KSRect ImageData::get_abs_trect(const KSRect& r) const {
    const float s = texture_ ? static_cast<float>(texture_->get_size()) : 1.0f;
    const float d = s + 1.0f / s;
    const float half = 0.5f / s;
    const float x = rect_.origin.x + 1.0f, y = rect_.origin.y + 1.0f;
    const float w = rect_.size.width - 2.0f, h = rect_.size.height - 2.0f;
    // With a 1024 texture and a rectangle at x 1, width 102, the whole image runs from about texel
    // 2.5 to 102: x is 2 and w is 100.
    const float left = (x + w * r.origin.x) / d + half;
    const float top = (y + h * r.origin.y) / d + half;
    const float right = (x + w * (r.origin.x + r.size.width)) / d;
    const float bottom = (y + h * (r.origin.y + r.size.height)) / d;
    return KSMakeRect(left, top, right - left, bottom - top);
}

std::string ImageData::description() const {
    return KSFormat("<ImageData %@>", rect_);
}
