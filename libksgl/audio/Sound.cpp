/*
 * Each init or reset clears played_, so the next frame requests the sample once more and later
 * frames add nothing.
 */
#include "audio/Sound.h"

#include "audio/Audio.h"
#include "core/XMLElement.h"

void Sound::init() {
    DisplayObject::init();
    sample_name.clear();
    setEnabled(false);
    played_ = false;
    setAutoremove(true);
}

void Sound::setAttributes(const XMLAttributes& a) {
    if (const std::string* v = a.find("filename")) {
        sample_name = *v;
    }
    // Runs after init, so common XML attributes can replace its defaults.
    DisplayObject::setAttributes(a);
}

void Sound::frame(float dt) {
    if (!played_) {
        Audio::current().playSample(sample_name);
        played_ = true;
    }
    DisplayObject::frame(dt);
}

void Sound::reset() {
    played_ = false;
    DisplayObject::reset();
}
