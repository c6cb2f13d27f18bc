#include "scene/SceneState.h"

#include "scene/AffineAnimation.h"
#include "scene/Scene.h"

SceneState& SceneState::current() {
    return KSContext::current().part<SceneState>();
}

SceneState::~SceneState() {
    // The scene first: its objects may still look up the rest while they go.
    Ref<Scene> leaving = std::move(scene);
    leaving.reset();
}
