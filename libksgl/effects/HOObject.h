#pragma once
// One picture to be found in a hidden-object container (element "hoobject"): an image of a named type,
// optionally one numbered part of a composite item. Clicks count only on its visible pixels. It
// registers with the nearest HOContainer above it on its first frame (and keeps trying while it has
// none); a release of any mouse button over it tells the container it was found.

#include <string>

#include "scene/Image.h"

class HOContainer;

class HOObject : public Image {
public:
    void init() override;
    using Image::initWithRect;
    // The picture of a data file, hit-tested by its alpha, under a name.
    void initWithRect(const KSRect& rect, const std::string& filename, const std::string& name);

    // The image's attributes, then "type", "part_num"; a "filename" also loads the hit-test bitmap.
    void setAttributes(const XMLAttributes& attributes) override;

    // The type, or, when none was given, the object's name (which then becomes its type).
    const std::string& type();
    void setType(std::string_view type) { type_ = type; }
    // The part number within its type; -1 when the object is no part.
    int partNum() const { return part_num; }
    void setPartNum(int n) { part_num = n; }
    // The nearest HOContainer above the object, remembered once found; nullptr while there is none.
    HOContainer* container();
    // Whether it has been counted as found.
    bool found() const { return found_; }
    void setFound() { found_ = true; }

    void frame(float dt) override;
    // Only visible pixels of a picture count; an object without a picture is never hit.
    bool hitTest(KSPoint point) override;
    void buttonUp(int code, KSPoint point) override;

private:
    void useAlphaHitTest();

    WeakRef<HOContainer> container_;
    bool registered = false;
    bool found_ = false;
    std::string type_;
    int part_num = -1;
};
