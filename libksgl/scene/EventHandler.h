#pragma once
// A handler stored under an event name ("on_click", …) that names an operation of the object's scene,
// optionally with one argument. Definition text: "name" calls an operation without argument;
// "name:arg" calls the one-argument operation "name:" with the text "arg" (further ":" pieces are
// dropped; "name:" passes the empty text).

#include <optional>
#include <string>
#include <string_view>

#include "core/KSObject.h"
#include "scene/DisplayObject.h"

class EventHandler : public KSObject {
public:
    static Ref<EventHandler> initWithName(std::string_view event_name, std::string_view definition);

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = name; }
    // The operation's name; it ends in ":" for a one-argument operation.
    const std::string& selectorName() const { return selector_name; }
    void setSelector(std::string_view operation) { selector_name = operation; }
    const std::optional<HandlerArg>& arg() const { return arg_; }
    void setArg(const HandlerArg& arg) { arg_ = arg; }

private:
    std::string name_;
    std::string selector_name;
    std::optional<HandlerArg> arg_;
};
