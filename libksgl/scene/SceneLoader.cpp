/*
 * Turns XML elements into display objects by recursion. An element name selects a factory, the new
 * object reads its attributes, then an optional content file, then its child elements, which go
 * through the same path. The factory table, the stack of open files and the progress counter all
 * live in the current SceneState, so factories have to be registered there before a file that uses
 * them is loaded.
 */
#include "scene/SceneLoader.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/DataFolder.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "scene/AffineAnimation.h"
#include "scene/EventHandler.h"
#include "scene/SceneState.h"
#include "scene/State.h"

namespace {

std::map<std::string, SceneLoader::Factory>& registry() {
    return SceneState::current().element_kinds;
}

// Files being loaded, innermost last: a file that includes itself, directly or through others, stops there.
std::vector<std::string>& loadingFiles() {
    return SceneState::current().loading_files;
}

// Loading progress: one step per object made.
void countObject() {
    SceneState::current().progress.increment();
}

bool boolValue(const std::string& text) {
    return PlistValue(text).boolValue();
}
float numberValue(const std::string& text) {
    return PlistValue(text).floatValue();
}

} // namespace

void SceneLoader::registerElement(const std::string& element_name, Factory factory) {
    registry()[element_name] = std::move(factory);
}

bool SceneLoader::isRegistered(const std::string& element_name) {
    return registry().count(element_name) != 0;
}

Ref<DisplayObject> SceneLoader::create(const std::string& element_name) {
    auto& factories = registry();
    auto it = factories.find(element_name);
    return it == factories.end() ? nullptr : it->second();
}

// The object is counted after its whole subtree has loaded, so nested objects advance the progress
// before their parent does. An unregistered name gives nullptr and its subtree is not read.
Ref<DisplayObject> SceneLoader::initWithXMLElement(const XMLElement& element) {
    Ref<DisplayObject> object = create(element.name());
    if (!object) {
        return nullptr;
    }
    object->loadFromXMLElement(element);
    countObject();
    return object;
}

// An absent attribute leaves the current value alone, so this can be applied repeatedly to one
// object, each call changing only what it names.
void DisplayObject::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("using_fbo")) {
        render_to_texture = boolValue(*v);
    }
    if (const std::string* v = a.find("font")) {
        // With no font source set, or when the source returns null, setFont receives nullptr.
        const auto& fonts = SceneState::current().font_source;
        setFont(fonts ? fonts(*v) : nullptr);
    }
    if (const std::string* v = a.find("text")) {
        setText(*v);
    }
    if (const std::string* v = a.find("name")) {
        setName(*v);
    }
    if (const std::string* v = a.find("visible")) {
        setVisible(boolValue(*v));
    }
    if (const std::string* v = a.find("enabled")) {
        setEnabled(boolValue(*v));
    }
    if (const std::string* v = a.find("state_stop")) {
        state_stop = boolValue(*v);
    }
    if (const std::string* v = a.find("child_hit_test")) {
        child_hit_test = boolValue(*v);
    }
    if (const std::string* v = a.find("hit_test")) {
        hit_test = boolValue(*v);
    }
    if (const std::string* v = a.find("autoremove")) {
        autoremove_ = boolValue(*v);
    }
    if (const std::string* v = a.find("x")) {
        rect_.origin.x = numberValue(*v);
    }
    if (const std::string* v = a.find("y")) {
        rect_.origin.y = numberValue(*v);
    }
    if (const std::string* v = a.find("w")) {
        rect_.size.width = numberValue(*v);
    }
    if (const std::string* v = a.find("h")) {
        rect_.size.height = numberValue(*v);
    }
    if (const std::string* v = a.find("padding_left")) {
        padding_.x = numberValue(*v);
    }
    if (const std::string* v = a.find("padding_top")) {
        padding_.y = numberValue(*v);
    }
    if (const std::string* v = a.find("affine_animation")) {
        setAnimation(AffineAnimation::affineAnimationFromFile(KSDataPath(*v)));
        // The pivot is computed once from the rectangle, so this must follow x, y, w and h. With x
        // 10 and w 40 the pivot's x is 30.
        pivot_ = {KSMidX(rect_), KSMidY(rect_)};
    }
    // An unknown word keeps the previous alignment.
    if (const std::string* v = a.find("align")) {
        if (*v == "left") {
            align_ = ALIGN_LEFT;
        } else if (*v == "right") {
            align_ = ALIGN_RIGHT;
        } else if (*v == "center") {
            align_ = ALIGN_CENTER;
        }
    }
    if (const std::string* v = a.find("color")) {
        color_ = KSMakeColorFromCString(*v);
    }
    for (const char* event : {"on_enter", "on_leave", "on_mouse_down", "on_mouse_up", "on_click"}) {
        if (const std::string* v = a.find(event)) {
            setHandler(event, EventHandler::initWithName(event, *v));
        }
    }
}

// The content file's root is loaded into this same object after its own attributes, so where both
// give an attribute, the file's value is applied last. Children of the content file are likewise
// added before the element's own.
void DisplayObject::loadFromXMLElement(const XMLElement& element) {
    setAttributes(element.attributes());
    if (const std::string* content = element.attributes().find("content")) {
        loadFromFile(*content);
    }
    for (const auto& child : element.children()) {
        const std::string& kind = child->name();
        if (kind == "state") {
            // The first state element saves the object's present look as "default", giving it a
            // state to return to. This comes before the element's own state is added, and is
            // skipped when "default" already exists.
            if (!stateExists("default")) {
                addState(State::initWithRect(rect_, "default", color_, visible_, enabled()), "default");
            }
            const std::string* name = child->attributes().find("name");
            if (name != nullptr) {
                addState(State::initWithXMLElement(*child), *name);
            }
        } else if (kind == "transition") {
            const XMLAttributes& t_attributes = child->attributes();
            // The key joins both state names, so a transition from "default" to "closing" is
            // stored under "default-closing". The reverse direction needs its own element.
            transition_times[KSFormat("%@-%@", t_attributes.get("from"), t_attributes.get("to"))] =
                numberValue(t_attributes.get("time"));
        } else if (kind == "tooltip") {
            // A tooltip is a plain display object made without the factory table, so it has to be
            // counted here by hand. It is attached with setTooltip and does not become a child.
            Ref<DisplayObject> tip = make();
            tip->loadFromXMLElement(*child);
            countObject();
            // Elements of an unregistered kind give a null object and are passed over without
            // stopping the load.
            setTooltip(tip);
        } else if (Ref<DisplayObject> object = SceneLoader::initWithXMLElement(*child)) {
            if (kind == "affine_animation") {
                if (const std::string* file = child->attributes().find("filename")) {
                    XMLAttributes extra;
                    // The file name is passed on as an ordinary attribute once the object has
                    // loaded, so the pivot is taken from its final rectangle.
                    extra.set("affine_animation", *file);
                    object->setAttributes(extra);
                }
            }
            addChild(object);
        }
    }
}

void DisplayObject::loadFromFile(const std::string& path) {
    auto& files = loadingFiles();
    std::string full = KSDataPath(path);
    // The resolved path is compared with the files still open, not with all files ever loaded. If
    // a includes b and b includes a, the second a is skipped and b carries on, while two siblings
    // may both include the same file.
    if (std::find(files.begin(), files.end(), full) != files.end()) {
        KSLog("scene file %@ includes itself; not loading it again", path);
        return;
    }
    files.push_back(full);
    Ref<XMLElement> root = XMLElement::initWithFile(full);
    loadFromXMLElement(*root);
    files.pop_back();
}

void DisplayObject::loadFromFile(const std::string& path, const std::string& progress_name) {
    LoadingProgress& progress = SceneState::current().progress;
    // The progress must be started before the load, because each object made increments it. Nested
    // content files use the other overload and so do not restart it.
    progress.start(progress_name, path);
    loadFromFile(path);
    progress.end();
}
