#pragma once
// The splash screen, "data/scenes/splash.sg.xml": on its first frame the screen goes from "default" to
// "visible", then to "visible2" and back to "default", each step as long as the screen file's
// transitions make it; then the main menu opens. Any key or mouse button goes straight to "default", so
// the menu follows as soon as that switch ends.

#include "BaseScene.h"

class SplashScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/splash.sg.xml";
    // Start-up shows the splash only while this file exists (looked up through the language folders).
    static constexpr const char* MARKER_FILE = "data/splash/concrete_splash.xml";

    void init() override;
    void frame(float dt) override;
    void stateSwitchComplete() override;
    void buttonDown(int code, KSPoint point) override;

private:
    bool first_frame = true;
    // The last switch has ended: the menu opens once this frame has been drawn (its loading draws frames
    // of its own, which must not start in the middle of this one).
    bool menu_due = false;
    bool menu_opened = false;
};
