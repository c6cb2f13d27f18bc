/*
 * Runs a screen by passing frames, pointer and keyboard events either to one captured object or
 * down the ordinary display tree. The captured, focused, carried and tooltip objects are strong
 * references held beside the child list. Popups pass through one slot, current_popup, and a queue
 * of file names that removePopup advances. Screen files reach these methods by operation name,
 * through two separate maps filled in init, so init has to run before any built-in operation is
 * called.
 */
#include "scene/Scene.h"

#include "core/DataFolder.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "scene/EventHandler.h"
#include "scene/SceneState.h"

// The logs name the scene by its plain object text (class and address).
Scene::~Scene() {
    KSLog("Scene dealloc on %@", KSObject::description()); // NOLINT(bugprone-parent-virtual-call)
    KSLog("Scene dealloc done");
}

void Scene::init() {
    DisplayObject::init();
    KSLog("Scene init on %@", KSObject::description()); // NOLINT(bugprone-parent-virtual-call)
    const KSSize size = SceneState::current().size;
    setRect(KSMakeRect(0, 0, size.width, size.height));
    // weak_from_this gives an empty pointer until a shared pointer owns the scene, so init must be
    // called on an object already held by a Ref, not from a constructor.
    scene_ = std::static_pointer_cast<Scene>(weak_from_this().lock());
    names.clear();
    popup_queue.clear();

    registerOperation("showPopup:", OperationWithArg([this](const HandlerArg& arg) { showPopup(arg.text); }));
    registerOperation("closePopup", Operation([this] { closePopup(); }));
    registerOperation("removePopup", Operation([this] { removePopup(); }));
    registerOperation("show:", OperationWithArg([this](const HandlerArg& arg) { show(arg.text); }));
    registerOperation("hide:", OperationWithArg([this](const HandlerArg& arg) { hide(arg.text); }));
    registerOperation("setState:", OperationWithArg([this](const HandlerArg& arg) { setState(arg.text); }));
    registerOperation("reset", Operation([this] { reset(); }));
}

DisplayObject* Scene::getChildByName(std::string_view name) {
    auto it = names.find(name);
    return it == names.end() ? nullptr : it->second.get();
}

void Scene::frame(float dt) {
    DisplayObject::frame(dt);
    const KSPoint pointer = SceneState::current().pointer;
    // The local Ref keeps the object alive through both calls even if its own frame code replaces
    // the tooltip. The carried object below is held in the same way.
    if (Ref<DisplayObject> tooltip = current_tooltip) {
        tooltip->moveTo(pointer);
        tooltip->frame(dt);
    }
    if (Ref<DisplayObject> carried = under_mouse) {
        carried->moveTo(pointer);
        carried->frame(dt);
    }
}

void Scene::mouseMove(KSPoint point) {
    // A captured object gets all pointer motion, wherever the pointer is. The point is made
    // relative to its parent: with the parent at (100, 50), a pointer at (130, 70) arrives as (30,
    // 20).
    if (Ref<DisplayObject> captured = mouse_focus) {
        KSPoint base = KSZeroPoint;
        if (DisplayObject* p = captured->parent()) {
            base = p->absolutePosition();
        }
        captured->mouseMove({point.x - base.x, point.y - base.y});
        return;
    }
    DisplayObject::mouseMove(point);
}

void Scene::buttonUp(int code, KSPoint point) {
    if (Ref<DisplayObject> captured = mouse_focus) {
        // The release is relative to the object's own position, unlike mouseMove, which uses the
        // parent's. An object at (110, 60) receives (130, 70) as (20, 10).
        KSPoint own = captured->absolutePosition();
        captured->buttonUp(code, {point.x - own.x, point.y - own.y});
        return;
    }
    DisplayObject::buttonUp(code, point);
}

void Scene::character(std::uint16_t ch) {
    if (Ref<DisplayObject> focused = focus_) {
        focused->character(ch);
        return;
    }
    DisplayObject::character(ch);
}

void Scene::reset() {
    DisplayObject::reset();
    if (current_popup) {
        // removeChild needs the pointer, so it runs before the reference is moved out of
        // current_popup.
        removeChild(current_popup.get());
        KSReleaseLater(std::move(current_popup));
        current_popup = nullptr;
        current_popup_file.clear();
    }
    setCurrentTooltip(nullptr);
}

void Scene::stateSwitchComplete() {
    // Objects may have moved under a pointer that stayed still, so its last position is sent again
    // as if it had just moved there.
    mouseMove(SceneState::current().pointer);
}

void Scene::activate(bool) {}

void Scene::reload() {}

void Scene::registerName(const std::string& name, Ref<DisplayObject> object) {
    auto it = names.find(name);
    if (it != names.end()) {
        KSReleaseLater(std::move(it->second));
        it->second = std::move(object);
    } else {
        names.emplace(name, std::move(object));
    }
}

void Scene::show(const std::string& name) {
    if (DisplayObject* object = getChildByName(name)) {
        object->setVisible(true);
    }
}

void Scene::hide(const std::string& name) {
    if (DisplayObject* object = getChildByName(name)) {
        object->setVisible(false);
    }
}

void Scene::setFocus(Ref<DisplayObject> object) {
    KSReleaseLater(std::move(focus_));
    focus_ = std::move(object);
}

void Scene::setMouseFocus(Ref<DisplayObject> object) {
    KSReleaseLater(std::move(mouse_focus));
    mouse_focus = std::move(object);
}

void Scene::setUnderMouse(Ref<DisplayObject> object) {
    KSReleaseLater(std::move(under_mouse));
    under_mouse = std::move(object);
}

void Scene::setCurrentTooltip(Ref<DisplayObject> tooltip) {
    KSReleaseLater(std::move(current_tooltip));
    current_tooltip = std::move(tooltip);
}

// The file is checked before queueing, so a name that does not exist at that moment is refused at
// once. True means either shown or queued.
bool Scene::showPopup(const std::string& file) {
    if (!KSFileExists(KSDataPath(file))) {
        return false;
    }
    if (current_popup) {
        popup_queue.push_back(file);
        return true;
    }
    Ref<DisplayObject> container = makeWithRect(rect());
    Ref<DisplayObject> content = make();
    content->loadFromFile(file);
    container->addChild(content);
    current_popup = container;
    current_popup_file = file;
    addChild(container);
    // The switch to "initial" takes zero time, so that the following switch to "default" starts
    // from there.
    container->setState("initial", 0.0f);
    container->setState("default");
    setCurrentTooltip(nullptr);
    mouseLeave();
    return true;
}

// Only the state changes here. The popup keeps its slot, and further requests keep queueing, until
// removePopup runs, for instance as the on_end operation of the "closing" state.
void Scene::closePopup() {
    if (current_popup) {
        current_popup->setState("closing");
    }
}

void Scene::removePopup() {
    if (current_popup) {
        removeChild(current_popup.get());
        KSReleaseLater(std::move(current_popup));
        current_popup = nullptr;
        current_popup_file.clear();
    }
    if (!popup_queue.empty()) {
        // The name is copied because pop_front destroys the element. The slot was emptied above,
        // otherwise showPopup would put the name at the back of the queue again. With b and c
        // waiting, b is shown and c stays queued.
        std::string next = popup_queue.front();
        popup_queue.pop_front();
        showPopup(next);
    }
}

void Scene::registerOperation(const std::string& name, Operation operation) {
    operations[name] = std::move(operation);
}

void Scene::registerOperation(const std::string& name, OperationWithArg operation) {
    operations_with_arg[name] = std::move(operation);
}

bool Scene::offersOperation(const std::string& name) const {
    return operations.count(name) != 0 || operations_with_arg.count(name) != 0;
}

bool Scene::callOperation(const std::string& name) {
    auto it = operations.find(name);
    if (it == operations.end()) {
        return false;
    }
    Operation operation = it->second; // the operation may replace the registry entry
    operation();
    return true;
}

bool Scene::callOperation(const std::string& name, const HandlerArg& arg) {
    auto it = operations_with_arg.find(name);
    if (it == operations_with_arg.end()) {
        return false;
    }
    OperationWithArg operation = it->second;
    operation(arg);
    return true;
}

void Scene::callHandlerOperation(const EventHandler& handler) {
    // The presence of an argument picks the map, so "hide:" is found only when the handler carries
    // one. A name the scene does not offer is ignored, as the result is dropped.
    if (handler.arg()) {
        callOperation(handler.selectorName(), *handler.arg());
    } else {
        callOperation(handler.selectorName());
    }
}
