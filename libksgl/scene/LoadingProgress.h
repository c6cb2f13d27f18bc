#pragma once
// Loading progress: while a scene file loads, every object made counts one step, shown on a progress
// display of the scene on screen and drawn now and then; the number of objects a scene file made is
// remembered per file ("data/scene_sizes.xml") so that the next load knows its length.

#include <cstdint>
#include <optional>
#include <string>

#include "core/KSObject.h"
#include "core/PropertyList.h"

class DisplayObject;

// A display object that shows loading progress (a progress bar).
class KSProgressDisplay {
public:
    virtual ~KSProgressDisplay() = default;
    virtual void setValue(float value) = 0;
};

class LoadingProgress {
public:
    LoadingProgress();

    // The remembered object counts: read through the data folder (none when the file is missing or
    // unreadable); written back only over an existing, writable file.
    void loadSceneSizes();
    void saveSceneSizes() const;
    PlistDictionary& sceneSizes() { return *scene_sizes; }
    // Whether `end` writes the counts back (development mode).
    void setRecordSizes(bool on) { record_sizes = on; }

    // Starts counting for `scene_name`, shown on the object named `progress_name` of the scene on
    // screen; does nothing while a progress holds its display object (they do not nest). A progress
    // that found no display object is replaced by the next one, whose `end` then ends it.
    void start(const std::string& progress_name, const std::string& scene_name);
    // One object made: the display moves on, and a frame of the scene on screen is drawn when more
    // than 0.02 s passed since the last frame (and for the first object).
    void increment();
    // Fills the display, remembers the count and ends the progress.
    void end();
    bool running() const { return current_scene_name.has_value(); }

private:
    void showValue(float value);

    PlistDictionaryRef scene_sizes;
    bool record_sizes = false;
    std::optional<std::string> current_scene_name;
    std::uint32_t current_scene_size = 0;
    std::uint32_t loaded_objects_count = 0;
    WeakRef<DisplayObject> current_progress;
    bool first_object = false;
};
