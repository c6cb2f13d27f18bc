/*
 * Draws a picture or a coloured rectangle, then lets the base class go on with the children. The
 * drawn picture and the bitmap read for alpha hits are loaded separately: loadPicture sets the
 * first, the alphahittest attribute the second. hitTest reads the bitmap only while alpha testing
 * is on, and without a bitmap it then misses everywhere.
 */
#include "scene/Image.h"

#include "core/DataFolder.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "render/Render.h"

void Image::init() {
    DisplayObject::init();
    imdata = nullptr;
    alpha_hit_test = false;
    filename_.clear();
    bmp = nullptr;
}

void Image::initWithRect(const KSRect& rect, Color color) {
    DisplayObject::initWithRect(rect);
    setColor(color);
}

void Image::initWithRect(const KSRect& rect, const std::string& filename) {
    DisplayObject::initWithRect(rect);
    filename_ = filename;
    loadPicture(filename);
}

void Image::loadPicture(const std::string& filename) {
    imdata = render() ? render()->loadImage(filename) : nullptr;
    if (KSIsEmptyRect(rect()) && imdata) {
        setSize(imdata->size());
    }
}

void Image::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("filename")) {
        filename_ = *v;
        loadPicture(*v);
    }
    // Handled after filename because the bitmap is opened from filename_, which must already hold
    // the new name.
    if (const std::string* v = a.find("alphahittest")) {
        alpha_hit_test = PlistValue(*v).boolValue();
        bmp = Bitmap::initFromFile(KSDataPath(filename_));
    }
    DisplayObject::setAttributes(a);
}

void Image::frame(float dt) {
    if (Render* r = render().get()) {
        r->pushColor();
        r->multColor(color());
        r->setImageData(imdata.get());
        r->drawRect(rect());
        // Popped before the base frame runs, so this multiplication covers the picture alone.
        r->popColor();
    }
    DisplayObject::frame(dt);
}

bool Image::hitTest(KSPoint p) {
    if (!alpha_hit_test) {
        return DisplayObject::hitTest(p);
    }
    const KSRect& r = rect();
    if (!KSPointInRect(p, r) || !bmp || bmp->getPixels() == nullptr || r.size.width <= 0 ||
        r.size.height <= 0) {
        return false;
    }
    // Scales the point to bitmap pixels: a 64-wide bitmap over a 128-wide rectangle at x 10 gives
    // column 32 for x 74.
    const float fx = static_cast<float>(bmp->width()) / r.size.width * (p.x - r.origin.x);
    const float fy = static_cast<float>(bmp->height()) / r.size.height * (p.y - r.origin.y);
    const auto px = static_cast<std::uint32_t>(fx);
    const auto py = static_cast<std::uint32_t>(fy);
    // Points on the right or bottom edge map one past the bitmap: they miss.
    if (px >= bmp->width() || py >= bmp->height()) {
        return false;
    }
    return KSColorAlpha(bmp->getPixel(px, py)) > 5;
}
