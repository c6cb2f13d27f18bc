#pragma once
// The root display object of a screen. Adds a registry that finds any object of the screen by name,
// keyboard and mouse focus, a tooltip and an object carried under the pointer (drawn above
// everything), modal popups loaded from files and shown one at a time, and the registry of named
// operations that handlers in the screen files call.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "scene/DisplayObject.h"

class EventHandler;

class Scene : public DisplayObject {
public:
    using Operation = std::function<void()>;
    using OperationWithArg = std::function<void(const HandlerArg&)>;

    ~Scene() override;

    void init() override;
    Scene* scene() override { return this; }
    DisplayObject* getChildByName(std::string_view name) override;
    void frame(float dt) override;
    void mouseMove(KSPoint point) override;
    void buttonUp(int code, KSPoint point) override;
    void character(std::uint16_t ch) override;
    void reset() override;
    void stateSwitchComplete() override;
    // The program's window gained (true) or lost the input focus.
    virtual void activate(bool active);
    // Re-reads the screen's files (development shortcut); nothing in the base scene.
    virtual void reload();

    // Name registry: strong references, a later object replacing an earlier one of the same name.
    void registerName(const std::string& name, Ref<DisplayObject> object);
    void show(const std::string& name);
    void hide(const std::string& name);

    DisplayObject* focus() const { return focus_.get(); }
    void setFocus(Ref<DisplayObject> object);
    DisplayObject* mouseFocus() const { return mouse_focus.get(); }
    void setMouseFocus(Ref<DisplayObject> object);
    DisplayObject* underMouse() const { return under_mouse.get(); }
    void setUnderMouse(Ref<DisplayObject> object);
    DisplayObject* currentTooltip() const { return current_tooltip.get(); }
    void setCurrentTooltip(Ref<DisplayObject> tooltip);

    // Popups: false when the file does not exist; queued while another popup is on screen.
    bool showPopup(const std::string& file);
    void closePopup();
    void removePopup();
    DisplayObject* currentPopup() const { return current_popup.get(); }
    const std::string& currentPopupFile() const { return current_popup_file; }
    const std::deque<std::string>& popupQueue() const { return popup_queue; }

    // Named operations: without argument under their name, with one argument under their name + ":".
    void registerOperation(const std::string& name, Operation operation);
    void registerOperation(const std::string& name, OperationWithArg operation);
    bool offersOperation(const std::string& name) const;
    // Calls the named operation; false (and nothing happens) when the scene does not offer it.
    bool callOperation(const std::string& name);
    bool callOperation(const std::string& name, const HandlerArg& arg);
    void callHandlerOperation(const EventHandler& handler);

private:
    std::map<std::string, Ref<DisplayObject>, std::less<>> names;
    Ref<DisplayObject> focus_;
    Ref<DisplayObject> mouse_focus;
    Ref<DisplayObject> under_mouse;
    Ref<DisplayObject> current_tooltip;
    Ref<DisplayObject> current_popup;
    std::string current_popup_file;
    std::deque<std::string> popup_queue;
    std::map<std::string, Operation, std::less<>> operations;
    std::map<std::string, OperationWithArg, std::less<>> operations_with_arg;
};
