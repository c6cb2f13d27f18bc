#pragma once
// The scene layer's part of the running game's context: the scene size, the scene on screen and the
// pointer over it, the loading progress, the kinds of display object by element name, the cache of
// affine animations, the scene files being loaded, and where fonts named in scene files come from.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/KSContext.h"
#include "core/KSGeometry.h"
#include "core/KSObject.h"
#include "scene/LoadingProgress.h"

class AffineAnimation;
class DisplayObject;
class Font;
class Scene;

class SceneState : public KSContextPart {
public:
    static constexpr int kRank = kSceneRank;
    static SceneState& current();

    // Makes a new, initialised object of a kind.
    using Factory = std::function<Ref<DisplayObject>()>;

    ~SceneState() override;

    // The scene size: the coordinate space of every scene.
    KSSize size{800.0f, 600.0f};
    // The scene on screen: it receives input and is advanced and drawn each frame.
    Ref<Scene> scene;
    // The pointer in scene coordinates, as of the last pointer motion.
    KSPoint pointer;
    LoadingProgress progress;
    // Element name → the kind it makes (SceneLoader).
    std::map<std::string, Factory> element_kinds;
    // Path → the loaded animation (AffineAnimation::affineAnimationFromFile).
    std::map<std::string, Ref<AffineAnimation>> affine_animations;
    // Scene files being loaded, innermost last: a file that includes itself stops there.
    std::vector<std::string> loading_files;
    // The font of a file name, for the "font" attribute; the application wires it to the text
    // layer's fonts. Unset: objects get no font from scene files.
    std::function<Ref<Font>(const std::string&)> font_source;
};
