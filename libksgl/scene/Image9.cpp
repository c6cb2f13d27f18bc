/*
 * Works out nine pairs of rectangles on every frame from the current size and corner, one on
 * screen and one as fractions of the picture, and draws them before the base frame goes on with
 * the children. Loading just stores the picture and the corner, so their order does not matter.
 * Without a renderer only the base frame runs.
 */
#include "scene/Image9.h"

#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "render/ImageData.h"
#include "render/Render.h"

void Image9::initWithRect(const KSRect& rect, const std::string& filename, float corner) {
    DisplayObject::initWithRect(rect);
    loadPicture(filename);
    corner_ = corner;
}

void Image9::loadPicture(const std::string& filename) {
    imdata = render() ? render()->loadImage(filename) : nullptr;
    // A rectangle that already has an area keeps it, and the picture is fitted to it.
    if (KSIsEmptyRect(rect()) && imdata) {
        setSize(imdata->size());
    }
}

void Image9::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("filename")) {
        loadPicture(*v);
    }
    if (const std::string* v = a.find("corner")) {
        corner_ = PlistValue(*v).floatValue();
    }
    DisplayObject::setAttributes(a);
}

void Image9::frame(float dt) {
    Render* r = render().get();
    if (r != nullptr) {
        const float w = rect().size.width, h = rect().size.height, c = corner_;
        const float picture_width = imdata ? static_cast<float>(imdata->width()) : 0.0f;
        // The corner as a fraction of the picture's width: corner 16 on a 64-wide picture gives
        // 0.25, so in a 100-wide rectangle the top edge is 68 wide and shows 0.25 to 0.75 across.
        // Without a picture it is 0, which avoids dividing by zero.
        const float s = picture_width > 0.0f ? c / picture_width : 0.0f;
        const struct {
            KSRect screen;
            KSRect part;
        } pieces[9] = {
            {KSMakeRect(0, 0, c, c), KSMakeRect(0, 0, s, s)},
            {KSMakeRect(c, 0, w - 2 * c, c), KSMakeRect(s, 0, 1 - 2 * s, s)},
            {KSMakeRect(w - c, 0, c, c), KSMakeRect(1 - s, 0, s, s)},
            {KSMakeRect(0, c, c, h - 2 * c), KSMakeRect(0, s, s, s)},
            {KSMakeRect(c, c, w - 2 * c, h - 2 * c), KSMakeRect(s, s, 1 - 2 * s, s)},
            {KSMakeRect(w - c, c, c, h - 2 * c), KSMakeRect(1 - s, s, s, s)},
            {KSMakeRect(0, h - c, c, c), KSMakeRect(0, 1 - s, s, s)},
            {KSMakeRect(c, h - c, w - 2 * c, c), KSMakeRect(s, 1 - s, 1 - 2 * s, s)},
            {KSMakeRect(w - c, h - c, c, c), KSMakeRect(1 - s, 1 - s, s, s)},
        };
        for (const auto& piece : pieces) {
            r->setImageData(imdata.get(), piece.part);
            r->drawRect(piece.screen);
        }
    }
    DisplayObject::frame(dt);
}
