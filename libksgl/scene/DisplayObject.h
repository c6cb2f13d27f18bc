#pragma once
// The node of the scene graph and the base of everything that is shown or takes input. A node has a
// rectangle in its parent's coordinates, ordered children (later ones on top), a colour multiplied
// into everything drawn beneath it, named states with timed transitions, a queue of actions, an
// optional affine animation, event handlers naming operations of its scene, and an optional tooltip.
// `frame` both advances and draws the subtree, in child order.
//
// Ownership: a node owns its children, tooltip, font, animation, actions, handlers and states. Its
// parent and scene are weak back links (empty once the target is gone); the hovered child is always
// one of its own children. A child removed from the tree stays alive until the end of the main-loop
// iteration, so a walk over the children may go on while they are removed.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"

class Action;
class AffineAnimation;
class EventHandler;
class Font;
class ImageData;
class Render;
class Scene;
class State;
class XMLAttributes;
class XMLElement;

enum TextAlign : int { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };

// Value handed to a one-argument scene operation: a text from a handler definition, or an object set
// from code.
struct HandlerArg {
    std::string text;
    Ref<KSObject> object;
};

class DisplayObject : public KSObject {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Makes an object of kind T and runs its `init`.
    template <class T = DisplayObject> static Ref<T> make() {
        auto object = KSMake<T>();
        object->init();
        return object;
    }
    template <class T = DisplayObject> static Ref<T> makeWithRect(const KSRect& rect) {
        auto object = KSMake<T>();
        object->initWithRect(rect);
        return object;
    }

    virtual void init();
    virtual void initWithRect(const KSRect& rect);

    // Loading from scene-graph XML (the loader's rules are in SceneLoader).
    virtual void setAttributes(const XMLAttributes& attributes);
    virtual void loadFromXMLElement(const XMLElement& element);
    virtual void loadFromFile(const std::string& path);
    // The same, showing loading progress on the current scene's object named `progress_name`.
    void loadFromFile(const std::string& path, const std::string& progress_name);

    // Advances and draws this object and its subtree (dt in seconds).
    virtual void frame(float dt);
    // Whether the point (in the parent's coordinates) hits the object.
    virtual bool hitTest(KSPoint point);
    virtual void reset();

    // Input. Points are in the parent's coordinates.
    virtual void mouseMove(KSPoint point);
    virtual void mouseEnter();
    virtual void mouseLeave();
    virtual void buttonDown(int code, KSPoint point);
    virtual void buttonUp(int code, KSPoint point);
    virtual void character(std::uint16_t ch);

    // Tree.
    DisplayObject* addChild(const Ref<DisplayObject>& child);
    DisplayObject* prependChild(const Ref<DisplayObject>& child);
    virtual DisplayObject* removeChild(DisplayObject* child);
    void moveChildToFront(DisplayObject* child);
    void clear();
    const std::vector<Ref<DisplayObject>>& children() const { return children_; }
    DisplayObject* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    bool hasChildren() const { return !children_.empty(); }
    virtual DisplayObject* getChildByName(std::string_view name);
    virtual DisplayObject* getParentChildWithName(std::string_view name);
    template <class T> T* getParentOfClass() const {
        for (DisplayObject* p = parent(); p != nullptr; p = p->parent()) {
            if (auto* match = dynamic_cast<T*>(p)) {
                return match;
            }
        }
        return nullptr;
    }
    DisplayObject* parent() const { return parent_.lock().get(); }
    void setParent(DisplayObject* parent);
    DisplayObject* hoverChild() const { return hover_child; }
    // The object's scene, found through the parents when not known yet. A scene is its own scene.
    virtual Scene* scene();
    virtual void setScene(Scene* scene);

    // Plain fields.
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    const KSRect& rect() const { return rect_; }
    void setRect(const KSRect& r) { rect_ = r; }
    virtual void setSize(KSSize size);
    KSPoint padding() const { return padding_; }
    void setPadding(KSPoint p) { padding_ = p; }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    bool visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    virtual bool enabled() const { return enabled_; }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool autoremove() const { return autoremove_; }
    void setAutoremove(bool a) { autoremove_ = a; }
    bool usingFbo() const { return render_to_texture; }
    void setUsingFbo(bool on) { render_to_texture = on; }
    bool stateStop() const { return state_stop; }
    void setStateStop(bool s) { state_stop = s; }
    bool childHitTest() const { return child_hit_test; }
    void setChildHitTest(bool c) { child_hit_test = c; }
    bool hitTestEnabled() const { return hit_test; }
    void setHitTest(bool h) { hit_test = h; }
    TextAlign align() const { return align_; }
    void setAlign(TextAlign a) { align_ = a; }
    KSPoint pivot() const { return pivot_; }
    void setPivot(KSPoint p) { pivot_ = p; }
    float time() const { return t; }
    const Ref<Render>& render() const { return render_; }

    // Placement.
    void moveTo(KSPoint point);
    KSPoint position() const;
    KSPoint absolutePosition() const;
    KSPoint center() const;

    // Tooltip, font, text and animation (a replaced value lives until the end of the iteration).
    DisplayObject* tooltip() const { return tooltip_.get(); }
    void setTooltip(Ref<DisplayObject> tooltip);
    Font* font() const;
    void setFont(Ref<Font> font);
    // Own text, or the parent's (recursively); nullptr when none.
    const std::string* text() const;
    virtual void setText(std::string_view text);
    // Drops the own text, so the parent's shows through (a text input keeps an empty text of its own).
    virtual void clearText();
    // Sets the text to the time as "%02d:%02d" (whole seconds rounded up; minutes wrap at an hour).
    void setTime(float seconds);
    AffineAnimation* animation() const { return animation_.get(); }
    void setAnimation(Ref<AffineAnimation> animation);

    // Actions.
    void addAction(Ref<Action> action);
    void clearActions();
    bool hasAction() const { return current_action != nullptr || !actions.empty(); }
    void startNextAction();

    // Effects: a self-removing child loaded from `file` and placed at `point`; nullptr when the file is
    // missing.
    DisplayObject* startEffect(const std::string& file, KSPoint point);

    // Handlers.
    void setHandler(const std::string& event, Ref<EventHandler> handler);
    EventHandler* handler(const std::string& event) const;
    void callHandler(const std::string& event);
    void setOnClick(std::string_view definition);
    void setOnClick(std::string_view operation, const HandlerArg& arg);

    // States.
    void addState(Ref<State> state, const std::string& name);
    bool stateExists(const std::string& name) const { return states.count(name) != 0; }
    State* stateNamed(const std::string& name) const;
    const std::string& stateName() const { return current_state_name; }
    virtual void setState(const std::string& name);
    virtual void setState(const std::string& name, float time);
    virtual void setState(const std::string& name, float time, bool override_children);
    virtual void stateSwitchComplete();
    void setTransitionTime(const std::string& from, const std::string& to, float seconds);

    std::string description() const override;

protected:
    // The frame walk over the children and the object's own transform, shared by kinds that draw
    // their content around it.
    void resetChildren();

private:
    // Adds `child` on top of the others (or beneath them with `first`), taking it from its old parent.
    DisplayObject* insertChild(const Ref<DisplayObject>& child, bool first);
    bool isOwnChild(const DisplayObject* object) const;

    Ref<Render> render_;
    KSRect rect_;
    KSPoint padding_;
    std::string name_;
    WeakRef<DisplayObject> parent_;
    Ref<DisplayObject> tooltip_;
    std::vector<Ref<DisplayObject>> children_;
    DisplayObject* hover_child = nullptr; // always one of children_
    bool visible_ = true;
    bool enabled_ = true;
    bool autoremove_ = false;
    bool state_stop = false;
    bool render_to_texture = false;
    Ref<ImageData> fbo;
    WeakRef<Scene> scene_;
    KSPoint pivot_;
    Ref<AffineAnimation> animation_;
    float t = 0.0f;
    Ref<Action> current_action;
    std::deque<Ref<Action>> actions;
    Ref<Font> font_;
    std::string text_;
    bool has_text = false;
    TextAlign align_ = ALIGN_LEFT;
    Color color_{0xFFFFFFFFu};
    std::map<std::string, Ref<EventHandler>, std::less<>> handlers;
    std::map<std::string, Ref<State>, std::less<>> states;
    std::map<std::string, float, std::less<>> transition_times;
    std::string current_state_name = "default";
    bool child_hit_test = false;
    bool hit_test = true;

    friend class Scene;
};
