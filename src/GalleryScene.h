#pragma once
// A screen that shows the game's look and feel: every picture, sprite state, font and control, on
// pages opened as popups. Its operations tell what a control did in the text named "echo".

#include "BaseScene.h"

class GalleryScene : public BaseScene {
public:
    void init() override;
    void frame(float dt) override;

private:
    void echo(const std::string& message);
};
