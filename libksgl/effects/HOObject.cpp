/*
 * An image that reports itself to its container twice: once to be counted, from frame(), and once
 * when a mouse button is released on it, from buttonUp(). Both go through container(), which
 * caches the ancestor it finds in a weak reference.
 */
#include "effects/HOObject.h"

#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "effects/HOContainer.h"

namespace {
bool isMouseCode(int code) {
    return code >= 256 && code <= 260;
}
} // namespace

void HOObject::init() {
    Image::init();
    container_.reset();
    registered = false;
    found_ = false;
    type_.clear();
    part_num = -1;
    KSLog("HOObject init");
}

void HOObject::initWithRect(const KSRect& rect, const std::string& filename, const std::string& name) {
    Image::initWithRect(rect, filename);
    useAlphaHitTest();
    setName(name);
}

// The image loads the bitmap of its picture for the alpha test.
void HOObject::useAlphaHitTest() {
    if (filename().empty()) {
        return;
    }
    XMLAttributes alpha;
    alpha.set("alphahittest", "true");
    Image::setAttributes(alpha);
}

void HOObject::setAttributes(const XMLAttributes& a) {
    Image::setAttributes(a);
    if (const std::string* v = a.find("type")) {
        setType(*v);
    }
    if (const std::string* v = a.find("part_num")) {
        part_num = static_cast<int>(PlistValue(*v).intValue());
    }
    // This has to follow Image::setAttributes, because useAlphaHitTest() does nothing while
    // filename() is empty.
    if (a.contains("filename")) {
        useAlphaHitTest();
    }
}

const std::string& HOObject::type() {
    // The name is copied on the first call that finds no type, so a later change of name does not
    // alter the type.
    if (type_.empty()) {
        type_ = name();
    }
    return type_;
}

HOContainer* HOObject::container() {
    // The lock fails once the container is gone, and the search then starts again.
    if (Ref<HOContainer> known = container_.lock()) {
        return known.get();
    }
    HOContainer* found = getParentOfClass<HOContainer>();
    if (found != nullptr) {
        container_ = found->self<HOContainer>();
    }
    return found;
}

void HOObject::frame(float dt) {
    if (!registered) {
        if (HOContainer* c = container()) {
            // Without this flag each frame would add another target to the count.
            registered = true;
            c->registerTarget(*this);
        }
    }
    Image::frame(dt);
}

bool HOObject::hitTest(KSPoint point) {
    if (filename().empty()) {
        return false;
    }
    return Image::hitTest(point);
}

void HOObject::buttonUp(int code, KSPoint) {
    if (!isMouseCode(code)) {
        return;
    }
    if (HOContainer* c = container()) {
        c->foundObject(*this);
    }
}
