/*
 * Gives the scene loader a factory for each element name, so that a name in a scene-graph file can
 * be turned into an object. The factories capture nothing and make a fresh object at each call.
 * The names are the link to the files: renaming one here would leave the elements that use the old
 * name without this factory.
 */
#include "app/ElementKinds.h"

#include "audio/Sound.h"
#include "effects/EffectElements.h"
#include "scene/Animation.h"
#include "scene/Image.h"
#include "scene/Image9.h"
#include "scene/SceneLoader.h"
#include "scene/Sprite.h"
#include "text/Text.h"
#include "widgets/Button.h"
#include "widgets/Checkbox.h"
#include "widgets/DragBox.h"
#include "widgets/ItemList.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/TextInput.h"

void KSRegisterEngineElements() {
    SceneLoader::registerElement("container", [] { return DisplayObject::make(); });
    // Made exactly as a container is, a plain display object; nothing here tells the two apart.
    SceneLoader::registerElement("affine_animation", [] { return DisplayObject::make(); });
    SceneLoader::registerElement("image", [] { return DisplayObject::make<Image>(); });
    SceneLoader::registerElement("image9", [] { return DisplayObject::make<Image9>(); });
    SceneLoader::registerElement("sprite", [] { return DisplayObject::make<Sprite>(); });
    SceneLoader::registerElement("animation", [] { return DisplayObject::make<Animation>(); });
    SceneLoader::registerElement("sound", [] { return DisplayObject::make<Sound>(); });
    SceneLoader::registerElement("text", [] { return DisplayObject::make<Text>(); });
    SceneLoader::registerElement("button", [] { return DisplayObject::make<Button>(); });
    SceneLoader::registerElement("checkbox", [] { return DisplayObject::make<Checkbox>(); });
    SceneLoader::registerElement("progress", [] { return DisplayObject::make<Progress>(); });
    SceneLoader::registerElement("slider", [] { return DisplayObject::make<Slider>(); });
    SceneLoader::registerElement("list", [] { return DisplayObject::make<ItemList>(); });
    SceneLoader::registerElement("text_input", [] { return DisplayObject::make<TextInput>(); });
    // A second name for the same kind as `text_input`.
    SceneLoader::registerElement("edit", [] { return DisplayObject::make<TextInput>(); });
    SceneLoader::registerElement("dragbox", [] { return DisplayObject::make<DragBox>(); });
    // The effects layer adds its own element names.
    KSRegisterEffectElements();
}
