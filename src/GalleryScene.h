#pragma once
// A screen that shows the game's look and feel: every picture, sprite state, font and control, on
// pages opened as popups. Its operations tell what a control did in the text named "echo".

#include "BaseScene.h"

class GalleryScene : public BaseScene {
public:
    static constexpr const char* SCREEN_FILE = "data/scenes/gallery.sg.xml";

    // Makes a gallery the current scene. It is a development screen, not a page of the player's menu:
    // the driver's "gallery" command and F7 on the menu in development mode open it.
    static void open();

    void init() override;
    void frame(float dt) override;

private:
    void echo(const std::string& message);
};
