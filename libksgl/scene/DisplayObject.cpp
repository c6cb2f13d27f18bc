/*
 * Runs a tree of display objects: frame() steps an object's action queue, applies its colour,
 * animation and offset to the renderer, then runs the children in the resulting coordinates. Mouse
 * input goes down the tree along the hover_child chain that mouseMove() sets up, so button and
 * character events depend on an earlier mouseMove(). Handlers and actions may change the tree
 * while it is being walked; frame(), reset(), setState() and the hover search therefore use
 * snapshots, and removed or replaced objects go to KSReleaseLater instead of being dropped on the
 * spot.
 */
#include "scene/DisplayObject.h"

#include <algorithm>
#include <cmath>

#include "core/DataFolder.h"
#include "core/KSAssert.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "platform/ButtonName.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "scene/Action.h"
#include "scene/AffineAnimation.h"
#include "scene/EventHandler.h"
#include "scene/Scene.h"
#include "scene/State.h"

namespace {
// Copies of child lists for walks that may change the tree; shared by all walks, nested ones included.
// A scratch buffer, empty between walks: it holds no state of the game.
std::vector<DisplayObject*>& walkBuffer() {
    static std::vector<DisplayObject*> buffer = [] {
        std::vector<DisplayObject*> b;
        b.reserve(4096);
        return b;
    }();
    return buffer;
}

// The children as they are when the walk starts: a child removed during the walk is still visited
// (it lives until the end of the main-loop iteration), one added is not. Nested walks stack their
// copies on the same buffer, which may move, so entries are read by index.
class ChildSnapshot {
public:
    // Appends behind the entries of any walk still running: an outer walk over 3 children has
    // start 0 and count 3, and a nested one over 2 children gets start 3 and count 2.
    explicit ChildSnapshot(const std::vector<Ref<DisplayObject>>& children)
        : buffer(walkBuffer()), start(buffer.size()) {
        for (const auto& child : children) {
            buffer.push_back(child.get());
        }
        count = buffer.size() - start;
    }
    // Cuts the buffer back to where this walk began, so snapshots must end in the reverse order of
    // their creation, as nested local objects do.
    ~ChildSnapshot() { buffer.resize(start); }
    // A copy would cut the buffer a second time when it ends, possibly under a walk that is still
    // running.
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    std::size_t size() const { return count; }
    DisplayObject* operator[](std::size_t i) const { return buffer[start + i]; }

private:
    std::vector<DisplayObject*>& buffer;
    std::size_t start;
    std::size_t count = 0;
};
} // namespace

DisplayObject::DisplayObject() = default;

DisplayObject::~DisplayObject() = default;

void DisplayObject::init() {
    render_ = Render::current();
}

void DisplayObject::initWithRect(const KSRect& rect) {
    init();
    rect_ = rect;
}

void DisplayObject::frame(float dt) {
    t += dt;
    Render* r = render_.get();
    Color saved_color{0xFFFFFFFFu};
    if (r != nullptr) {
        r->push();
        saved_color = r->color();
    }

    // An action started here also gets this frame's full dt just below. One that follows a
    // finished action is only started in this frame and gets its first dt in the next; time left
    // over is not carried across.
    if (current_action == nullptr && !actions.empty()) {
        startNextAction();
    }
    if (current_action != nullptr) {
        Ref<Action> running = current_action; // the action may clear the queue of its own target
        running->frame(dt);
        // If the action cleared or replaced the queue during its frame, current_action is no
        // longer the one that ran and must be left alone.
        if (running->done() && current_action == running) {
            current_action = nullptr;
            startNextAction();
        }
    }

    if (r != nullptr) {
        r->multColor(color_);
        // Applied before the offset by rect_.origin, so the pose and its pivot are in the parent's
        // coordinates.
        if (animation_) {
            animation_->apply(*r, t);
        }
        if (render_to_texture) {
            // This inner push is undone once the children are drawn, so the finished image is
            // placed with the transform that held before the switch to the texture.
            r->push();
            if (!fbo) {
                KSLog("creating FBO of size %fx%f", rect_.size.width, rect_.size.height);
                KSLog("fbo origin %fx%f", rect_.origin.x, rect_.origin.y);
                fbo = r->createImage(rect_.size);
            }
            r->renderToImageData(fbo.get());
            // The image covers just this object's rectangle, so children are drawn from its corner
            // and rect_.origin is not added. It comes back when the image is drawn at rect_.
            r->translate(KSZeroPoint);
        } else {
            r->translate(rect_.origin);
        }
    }

    const ChildSnapshot snapshot(children_);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        DisplayObject* child = snapshot[i];
        // A hidden child still gets frames while it has actions; otherwise its queue would stand
        // still until something else showed it.
        if (child->visible_ || child->hasAction()) {
            child->frame(dt);
        }
    }

    if (r != nullptr) {
        if (render_to_texture) {
            r->pop();
            r->renderToScreen();
            r->setImageData(fbo.get());
            r->drawRect(rect_);
            r->setImageData(nullptr);
        }
        // The colour was multiplied for this object and its children only; siblings drawn next
        // must start from the parent's colour.
        r->setColor(saved_color);
        r->pop();
    }

    if (autoremove_) {
        // An object goes when it is disabled and has no children left, or when its animation has
        // run its length once, looping or not.
        bool finished = (children_.empty() && !enabled()) || (animation_ && t > animation_->len());
        DisplayObject* p = parent();
        if (finished && p != nullptr) {
            // Removal defers the release, so this object outlives the rest of the call.
            p->removeChild(this);
        }
    }
}

// The point is in the parent's coordinates, like rect_. With child_hit_test set, the rectangle
// alone is not enough: some child must be hit as well, which lets the gaps between children
// through.
bool DisplayObject::hitTest(KSPoint point) {
    if (!hit_test) {
        return false;
    }
    if (!child_hit_test) {
        return KSPointInRect(point, rect_);
    }
    if (!KSPointInRect(point, rect_)) {
        return false;
    }
    // With an origin of (100, 50), the point (110, 60) becomes (10, 10) for the children.
    const KSPoint local{point.x - rect_.origin.x, point.y - rect_.origin.y};
    for (const auto& child : children_) {
        if (child->hitTest(local)) {
            return true;
        }
    }
    return false;
}

void DisplayObject::reset() {
    t = 0.0f;
    // Queued actions and the current state are left as they are; only the clocks of the subtree go
    // back to 0.
    resetChildren();
}

void DisplayObject::resetChildren() {
    const ChildSnapshot snapshot(children_);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        snapshot[i]->reset();
    }
}

// Finds the child under the pointer, sends leave and enter when it differs from the last one, then
// passes the move on. Since the child does the same, one call updates the hover chain down to the
// deepest object.
void DisplayObject::mouseMove(KSPoint point) {
    const KSPoint local{point.x - rect_.origin.x, point.y - rect_.origin.y};
    DisplayObject* found = nullptr;
    {
        // The topmost hit: the last child first.
        const ChildSnapshot snapshot(children_);
        for (std::size_t i = snapshot.size(); i > 0; --i) {
            DisplayObject* child = snapshot[i - 1];
            if (child->enabled() && child->visible_ && child->hitTest(local)) {
                found = child;
                break;
            }
        }
    }
    if (found == nullptr) {
        if (hover_child != nullptr) {
            DisplayObject* leaving = hover_child;
            // Cleared before the call because the leave handler may run code that comes back to
            // this object and must not find the old child still hovered.
            hover_child = nullptr;
            leaving->mouseLeave();
        }
        return;
    }
    if (hover_child != found) {
        if (hover_child != nullptr) {
            DisplayObject* leaving = hover_child;
            hover_child = nullptr;
            leaving->mouseLeave();
        }
        // The leave handlers may have changed the tree: enter only a child that is still ours.
        if (found->parent() != this) {
            return;
        }
        hover_child = found;
        found->mouseEnter();
    }
    // The enter handler may have removed the child, and removeChild() then clears hover_child.
    if (hover_child != nullptr) {
        KS_ASSERT(isOwnChild(hover_child) && "the hovered child is one of the children");
        hover_child->mouseMove(local);
    }
}

// Runs before the pointer move reaches the children, so a tooltip of a deeper object is set after
// this one.
void DisplayObject::mouseEnter() {
    if (tooltip_) {
        if (Scene* s = scene()) {
            s->setCurrentTooltip(tooltip_);
        }
    }
    callHandler("on_enter");
}

void DisplayObject::mouseLeave() {
    // The deepest object leaves first, so on_leave runs from the inside out.
    if (hover_child != nullptr) {
        DisplayObject* leaving = hover_child;
        hover_child = nullptr;
        leaving->mouseLeave();
    }
    if (tooltip_) {
        if (Scene* s = scene()) {
            s->setCurrentTooltip(nullptr);
        }
    }
    callHandler("on_leave");
}

// The receiver is the child hovered at the last mouseMove(), not one looked up from the point.
// Children get the event before this object's own handler, and codes other than mouse codes are
// dropped.
void DisplayObject::buttonDown(int code, KSPoint point) {
    if (!KSIsMouseCode(code)) {
        return;
    }
    if (hover_child != nullptr) {
        KS_ASSERT(isOwnChild(hover_child) && "the hovered child is one of the children");
        hover_child->buttonDown(code, {point.x - rect_.origin.x, point.y - rect_.origin.y});
    }
    callHandler("on_mouse_down");
}

void DisplayObject::buttonUp(int code, KSPoint point) {
    if (!KSIsMouseCode(code)) {
        return;
    }
    if (hover_child != nullptr) {
        KS_ASSERT(isOwnChild(hover_child) && "the hovered child is one of the children");
        hover_child->buttonUp(code, {point.x - rect_.origin.x, point.y - rect_.origin.y});
    }
    callHandler("on_mouse_up");
    // Every mouse button release that arrives here counts as a click, whether or not the press was
    // on this object.
    callHandler("on_click");
}

void DisplayObject::character(std::uint16_t ch) {
    if (hover_child != nullptr) {
        hover_child->character(ch);
    }
}

// ---- tree ----

DisplayObject* DisplayObject::addChild(const Ref<DisplayObject>& child) {
    return insertChild(child, false);
}

DisplayObject* DisplayObject::prependChild(const Ref<DisplayObject>& child) {
    return insertChild(child, true);
}

// Shared by addChild() and prependChild(). The end of the list is drawn last and hit first, so it
// is the top. A child that already has a parent is moved, also within the same parent, where it
// changes its place.
DisplayObject* DisplayObject::insertChild(const Ref<DisplayObject>& child, bool first) {
    if (!child) {
        return nullptr;
    }
    // `child` may be the old parent's own reference, which removing the child destroys.
    Ref<DisplayObject> keep = child; // NOLINT(performance-unnecessary-copy-initialization)
    // Gives the whole subtree this object's scene and registers its names there. If no scene is
    // stored here, the subtree's is cleared and scene() looks it up later through the parents.
    keep->setScene(scene_.lock().get());
    if (DisplayObject* old = keep->parent()) {
        // Has to come before setParent(), because removeChild() resets the child's parent. The
        // insert position is also taken only afterwards, as the removal may shift this same list.
        old->removeChild(keep.get());
    }
    children_.insert(first ? children_.begin() : children_.end(), keep);
    keep->setParent(this);
    return keep.get();
}

bool DisplayObject::isOwnChild(const DisplayObject* object) const {
    return std::any_of(children_.begin(), children_.end(),
                       [&](const Ref<DisplayObject>& c) { return c.get() == object; });
}

// Gives back the pointer it was passed, even when that object is not a child here, so the result
// does not prove a removal.
DisplayObject* DisplayObject::removeChild(DisplayObject* child) {
    if (child == nullptr) {
        return nullptr;
    }
    if (hover_child == child) {
        // The hover ends silently: no on_leave is called for a removed child.
        hover_child = nullptr;
    }
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Ref<DisplayObject>& c) { return c.get() == child; });
    if (it != children_.end()) {
        child->parent_.reset();
        // The child may be the very object whose frame or handler is running, so its last
        // reference must not go here.
        KSReleaseLater(std::move(*it));
        children_.erase(it);
    }
    return child;
}

void DisplayObject::moveChildToFront(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const Ref<DisplayObject>& c) { return c.get() == child; });
    if (it == children_.end()) {
        return;
    }
    // Takes the reference out before erasing the slot, so the object survives the move; its parent
    // and hover state stay as they were.
    Ref<DisplayObject> keep = std::move(*it);
    children_.erase(it);
    children_.push_back(std::move(keep));
}

void DisplayObject::clear() {
    for (auto& child : children_) {
        KSReleaseLater(std::move(child));
    }
    children_.clear();
    hover_child = nullptr;
}

DisplayObject* DisplayObject::getChildByName(std::string_view name) {
    // This name is reserved: it gives the tooltip, possibly nullptr, and a child of the same name
    // is not found.
    if (name == "tooltip") {
        return tooltip_.get();
    }
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

DisplayObject* DisplayObject::getParentChildWithName(std::string_view name) {
    DisplayObject* p = parent();
    if (p == nullptr) {
        return nullptr;
    }
    if (DisplayObject* found = p->getChildByName(name)) {
        return found;
    }
    DisplayObject* grandparent = p->parent();
    return grandparent ? grandparent->getParentChildWithName(name) : nullptr;
}

void DisplayObject::setParent(DisplayObject* p) {
    if (p == nullptr) {
        parent_.reset();
    } else {
        parent_ = std::static_pointer_cast<DisplayObject>(p->weak_from_this().lock());
    }
}

// Uses the stored scene while it lives, else asks the parents. A scene found that way is stored
// for the whole subtree, so the first call may also register names.
Scene* DisplayObject::scene() {
    if (Ref<Scene> s = scene_.lock()) {
        return s.get();
    }
    DisplayObject* p = parent();
    if (p == nullptr) {
        return nullptr;
    }
    Scene* s = p->scene();
    if (s != nullptr) {
        setScene(s);
    }
    return s;
}

void DisplayObject::setScene(Scene* s) {
    if (s == nullptr) {
        scene_.reset();
    } else {
        scene_ = std::static_pointer_cast<Scene>(s->weak_from_this().lock());
        if (!name_.empty()) {
            s->registerName(name_, self<DisplayObject>());
        }
    }
    for (const auto& child : children_) {
        child->setScene(s);
    }
}

void DisplayObject::setSize(KSSize size) {
    rect_.size = size;
    if (animation_) {
        animation_->setPivot({size.width * 0.5f, size.height * 0.5f});
    }
}

// ---- placement ----

void DisplayObject::moveTo(KSPoint point) {
    // The pivot is the point that lands on the target: pivot (10, 10) moved to (100, 50) gives the
    // origin (90, 40).
    rect_.origin = {point.x - pivot_.x, point.y - pivot_.y};
}

KSPoint DisplayObject::position() const {
    return {rect_.origin.x - pivot_.x, rect_.origin.y - pivot_.y};
}

KSPoint DisplayObject::absolutePosition() const {
    KSPoint own = position();
    if (DisplayObject* p = parent()) {
        KSPoint base = p->absolutePosition();
        return {base.x + own.x, base.y + own.y};
    }
    return own;
}

KSPoint DisplayObject::center() const {
    return {KSMidX(rect_), KSMidY(rect_)};
}

// ---- tooltip, font, text, animation ----

void DisplayObject::setTooltip(Ref<DisplayObject> tooltip) {
    KSReleaseLater(std::move(tooltip_));
    tooltip_ = std::move(tooltip);
}

// An object without its own font uses that of the nearest ancestor that has one; nullptr when
// there is none.
Font* DisplayObject::font() const {
    if (font_) {
        return font_.get();
    }
    DisplayObject* p = parent();
    return p ? p->font() : nullptr;
}

void DisplayObject::setFont(Ref<Font> font) {
    KSReleaseLater(std::move(font_));
    font_ = std::move(font);
}

const std::string* DisplayObject::text() const {
    // The flag separates an empty text from no text: after setText("") the object shows nothing,
    // while after clearText() it takes its ancestors' text again.
    if (has_text) {
        return &text_;
    }
    DisplayObject* p = parent();
    return p ? p->text() : nullptr;
}

void DisplayObject::setText(std::string_view text) {
    text_ = text;
    has_text = true;
}

void DisplayObject::clearText() {
    text_.clear();
    has_text = false;
}

void DisplayObject::setTime(float seconds) {
    // Rounds up, so a countdown reaches 00:00 only when no time is left: 61.2 gives 62 and
    // "01:02". Negative times show as 00:00.
    long n = static_cast<long>(std::ceil(static_cast<double>(seconds)));
    if (n < 0) {
        n = 0;
    }
    setText(KSFormat("%02d:%02d", (n / 60) % 60, n % 60));
}

void DisplayObject::setAnimation(Ref<AffineAnimation> animation) {
    KSReleaseLater(std::move(animation_));
    animation_ = std::move(animation);
    if (animation_) {
        // The centre in the parent's coordinates, since frame() applies the animation before it
        // moves to rect_.origin.
        animation_->setPivot({KSMidX(rect_), KSMidY(rect_)});
    }
    // The new animation plays from its beginning, as t is also its clock.
    t = 0.0f;
}

// ---- actions ----

void DisplayObject::addAction(Ref<Action> action) {
    if (!action) {
        return;
    }
    // Only queued here; start() is called by a later frame(), once the actions before it are done.
    action->setTarget(this);
    actions.push_back(std::move(action));
}

// May be called from within the running action, so the actions are released later rather than
// destroyed under their own call.
void DisplayObject::clearActions() {
    for (auto& action : actions) {
        KSReleaseLater(std::move(action));
    }
    actions.clear();
    KSReleaseLater(std::move(current_action));
    current_action = nullptr;
}

// Starts queued actions until one needs time. Those already done after start(), such as a move of
// 0 seconds, are passed over here without getting a frame.
void DisplayObject::startNextAction() {
    while (current_action == nullptr && !actions.empty()) {
        current_action = std::move(actions.front());
        actions.pop_front();
        Ref<Action> started = current_action;
        started->start();
        // start() may itself clear the queue, so the action is dropped only if it is still the
        // current one.
        if (current_action == started && started->done()) {
            KSReleaseLater(std::move(current_action));
            current_action = nullptr;
        }
    }
}

// ---- effects ----

DisplayObject* DisplayObject::startEffect(const std::string& file, KSPoint point) {
    // A missing effect file adds nothing to the tree.
    if (!KSFileExists(KSDataPath(file))) {
        return nullptr;
    }
    Ref<DisplayObject> effect = make();
    effect->setAutoremove(true);
    // Automatic removal of an object without children needs it to be disabled, see the end of
    // frame().
    effect->setEnabled(false);
    effect->loadFromFile(file);
    effect->moveTo(point);
    return addChild(effect);
}

// ---- handlers ----

void DisplayObject::setHandler(const std::string& event, Ref<EventHandler> h) {
    auto it = handlers.find(event);
    if (it != handlers.end()) {
        // The old handler may be the one running now, so its release is deferred. An empty h keeps
        // the entry but turns the event off, as callHandler() skips it.
        KSReleaseLater(std::move(it->second));
        it->second = std::move(h);
    } else {
        handlers.emplace(event, std::move(h));
    }
}

EventHandler* DisplayObject::handler(const std::string& event) const {
    auto it = handlers.find(event);
    return it == handlers.end() ? nullptr : it->second.get();
}

void DisplayObject::callHandler(const std::string& event) {
    auto it = handlers.find(event);
    if (it == handlers.end() || !it->second) {
        return;
    }
    Ref<EventHandler> h = it->second; // the operation may replace the handler
    Scene* s = scene();
    // Operations are carried out by the scene, so an object outside any scene ignores its
    // handlers.
    if (s == nullptr) {
        return;
    }
    s->callHandlerOperation(*h);
}

void DisplayObject::setOnClick(std::string_view definition) {
    setHandler("on_click", EventHandler::initWithName("on_click", definition));
}

void DisplayObject::setOnClick(std::string_view operation, const HandlerArg& arg) {
    auto h = EventHandler::initWithName("on_click", "");
    h->setSelector(operation);
    h->setArg(arg);
    setHandler("on_click", h);
}

// ---- states ----

void DisplayObject::addState(Ref<State> state, const std::string& name) {
    states[name] = std::move(state);
}

State* DisplayObject::stateNamed(const std::string& name) const {
    auto it = states.find(name);
    return it == states.end() ? nullptr : it->second.get();
}

void DisplayObject::setTransitionTime(const std::string& from, const std::string& to, float seconds) {
    // The key joins both names, so "shown" to "hidden" is stored under "shown-hidden" and the way
    // back needs its own entry.
    transition_times[KSFormat("%@-%@", from, to)] = seconds;
}

void DisplayObject::setState(const std::string& name) {
    auto it = transition_times.find(KSFormat("%@-%@", current_state_name, name));
    if (it != transition_times.end()) {
        // A time set for this change is forced on the children too. Without one, this object takes
        // 0.5 seconds and each child looks in its own table.
        setState(name, it->second, true);
    } else {
        setState(name, 0.5f, false);
    }
}

void DisplayObject::setState(const std::string& name, float time) {
    setState(name, time, true);
}

// An object without a state of that name keeps its looks but still records the name and passes it
// on to its children, unless state_stop is set.
void DisplayObject::setState(const std::string& name, float time, bool override_children) {
    current_state_name = name;
    if (State* state = stateNamed(name)) {
        Ref<State> keep = states[name];
        if (state->visible()) {
            // Shown at once so that the way into a visible state can be seen. For a hidden state,
            // visible_ stays as it is while the switch action is queued.
            visible_ = true;
        }
        // Drops a switch still under way, and any other queued action, so that they do not work
        // against the new state.
        clearActions();
        // Without a duration the pose is set directly and completion reported at once, with no
        // action queued.
        if (time == 0.0f) {
            rect_ = state->rect();
            color_ = state->color();
            visible_ = state->visible();
            setEnabled(state->enabled());
            stateSwitchComplete();
        } else {
            setEnabled(state->enabled());
            addAction(SwitchStateAction::initWithState(keep, time));
        }
    }
    if (!state_stop) {
        // A completion or a child's switch may run code that changes the children, so the list is
        // copied first.
        const ChildSnapshot snapshot(children_);
        for (std::size_t i = 0; i < snapshot.size(); ++i) {
            if (override_children) {
                snapshot[i]->setState(name, time, true);
            } else {
                snapshot[i]->setState(name);
            }
        }
    }
}

void DisplayObject::stateSwitchComplete() {
    if (Scene* s = scene()) {
        s->stateSwitchComplete();
    }
}

std::string DisplayObject::description() const {
    return KSFormat("<%@ '%@' %@>", KSObject::description(), name_, rect_);
}
