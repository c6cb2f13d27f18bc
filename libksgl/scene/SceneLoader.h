#pragma once
// Scene-graph files: the table of element names and the kind of display object each makes. Kinds
// register themselves by element name; the loader itself knows none of them (the application
// registers the engine's kinds at start-up). The table belongs to the running game (SceneState).

#include <functional>
#include <string>

#include "scene/DisplayObject.h"

class XMLElement;

class SceneLoader {
public:
    // Makes a new, initialised object of a kind.
    using Factory = std::function<Ref<DisplayObject>()>;

    // Registers (or replaces) the kind made by an element name.
    static void registerElement(const std::string& element_name, Factory factory);
    static bool isRegistered(const std::string& element_name);
    // A new object of the kind registered under the element's name, nullptr for an unknown name.
    static Ref<DisplayObject> create(const std::string& element_name);
    // `create`, then the element loaded into it, then one step of loading progress.
    static Ref<DisplayObject> initWithXMLElement(const XMLElement& element);
};
