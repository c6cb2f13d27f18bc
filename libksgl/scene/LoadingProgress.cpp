/*
 * Counts the objects made during a load and turns the count into a fraction of the size expected
 * for that scene. start sets the name, the expected size and the display; increment moves the
 * display and may draw a frame in the middle of the load; end fills the display and stores the
 * size. A set scene name is what marks a progress as running, so counting goes on even when no
 * display was found.
 */
#include "scene/LoadingProgress.h"

#include "core/DataFolder.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "platform/PlatformState.h"
#include "render/Render.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"

LoadingProgress::LoadingProgress() : scene_sizes(std::make_shared<PlistDictionary>()) {}

void LoadingProgress::loadSceneSizes() {
    std::string path = KSDataPath("data/scene_sizes.xml");
    auto sizes = KSFileReadable(path) ? PropertyList::readDictionary(path) : nullptr;
    // Falls back to an empty dictionary so that scene_sizes is never null, as sceneSizes
    // dereferences it unchecked.
    scene_sizes = sizes ? sizes : std::make_shared<PlistDictionary>();
}

void LoadingProgress::saveSceneSizes() const {
    std::string path = KSDataPath("data/scene_sizes.xml");
    if (!KSFileExists(path) || !KSFileWritable(path)) {
        return;
    }
    KSLog("writing scene_sizes.xml");
    std::string error = PropertyList::writeFile(PlistValue(scene_sizes), path);
    if (!error.empty()) {
        KSLog("scene_sizes.xml not written: %@", error);
    }
}

void LoadingProgress::start(const std::string& progress_name, const std::string& scene_name) {
    if (current_progress.lock()) {
        return; // progresses do not nest: a progress showing on its display keeps it to the end
    }
    current_scene_name = scene_name;
    current_scene_size = static_cast<std::uint32_t>(scene_sizes->get(scene_name).intValue());
    current_progress.reset();
    if (Ref<Scene> scene = SceneState::current().scene) {
        if (DisplayObject* bar = scene->getChildByName(progress_name)) {
            // Held weakly, so the progress does not keep the display alive once its scene drops
            // it.
            current_progress = std::static_pointer_cast<DisplayObject>(bar->weak_from_this().lock());
        }
    }
    loaded_objects_count = 0;
    first_object = true;
}

void LoadingProgress::increment() {
    if (!current_scene_name) {
        return;
    }
    loaded_objects_count += 1;
    // Keeps the expected size above the count, so the display cannot fill before end. With 100
    // expected, the 100th object raises the size to 101 and shows about 0.99; with 0 expected, the
    // first object shows 1/2 and the second 2/3.
    if (loaded_objects_count >= current_scene_size) {
        current_scene_size = loaded_objects_count + 1;
    }
    showValue(static_cast<float>(loaded_objects_count) / static_cast<float>(current_scene_size));
    // The frame clock's mark moves here as in the main loop, so the next frame's time starts now.
    const float f = PlatformState::current().clock.takeInterval();
    // The first object draws whatever the interval, so the display appears at once.
    if (f > 0.02f || first_object) {
        first_object = false;
        if (Render* r = Render::current().get()) {
            r->begin();
            if (Ref<Scene> scene = SceneState::current().scene) {
                scene->frame(f);
            }
            r->end();
        }
    }
}

void LoadingProgress::end() {
    if (!current_scene_name) {
        return;
    }
    // Must come before the reset below, since showValue reaches the display through
    // current_progress.
    showValue(1.0f);
    current_progress.reset();
    KSLog("endProgress called %@ %i", *current_scene_name, current_scene_size);
    // Stores the size as increment left it; a load that made fewer objects than expected leaves
    // the number unchanged.
    scene_sizes->set(*current_scene_name, static_cast<std::int64_t>(current_scene_size));
    KSLog("sceneSizes: %@", PlistValue(std::make_shared<PlistDictionary>(*scene_sizes)));
    current_scene_name.reset();
    if (record_sizes) {
        saveSceneSizes();
    }
}

void LoadingProgress::showValue(float value) {
    if (Ref<DisplayObject> bar = current_progress.lock()) {
        // An object of another kind may carry the progress name; it is left as it is.
        if (auto* shown = dynamic_cast<KSProgressDisplay*>(bar.get())) {
            shown->setValue(value);
        }
    }
}
