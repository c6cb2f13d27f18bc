// The engine's kinds of display object, by the element name that makes them in scene-graph files.

#include "audio/Sound.h"
#include "scene/Animation.h"
#include "scene/Image.h"
#include "scene/Image9.h"
#include "scene/SceneLoader.h"
#include "scene/Sprite.h"

// Fills SceneLoader's table of element names; the lambdas make nothing until they are called. Each
// goes through make, which runs the virtual init of the kind, so an object leaves its factory
// already initialised. Both container and affine_animation give a plain DisplayObject.
void KSRegisterEngineElements() {
    SceneLoader::registerElement("container", [] { return DisplayObject::make(); });
    SceneLoader::registerElement("affine_animation", [] { return DisplayObject::make(); });
    SceneLoader::registerElement("image", [] { return DisplayObject::make<Image>(); });
    SceneLoader::registerElement("image9", [] { return DisplayObject::make<Image9>(); });
    SceneLoader::registerElement("sprite", [] { return DisplayObject::make<Sprite>(); });
    SceneLoader::registerElement("animation", [] { return DisplayObject::make<Animation>(); });
    SceneLoader::registerElement("sound", [] { return DisplayObject::make<Sound>(); });
}
