#pragma once
// A fresh director with an off-screen window of 1024 × 768 on the software device (window pixels are
// scene pixels), a data folder of its own and the game's random generator back at its start.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/KSRandom.h"
#include "render/Bitmap.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "support/SceneFixture.h"

class EffectsFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(1024, 768));
        KSResetRand();
    }

    // Writes a picture whose pixel colours are given per position.
    template <class F> void picture(const std::string& relative, int width, int height, F color) {
        auto bitmap = Bitmap::init_empty(KSMakeSize(static_cast<float>(width), static_cast<float>(height)));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bitmap->getPixels()[y * width + x] = color(x, y);
            }
        }
        std::string path = data.file(relative);
        KSCreateDirectories(path.substr(0, path.rfind('/')));
        ASSERT_EQ(bitmap->saveToFile(path), "");
    }

    // One frame of the whole scene, drawn.
    void drawFrame(Scene& scene, float dt) {
        Director::render()->begin();
        scene.frame(dt);
        Director::render()->end();
        KSDrainReleaseList();
    }

    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(Director::device()->readFrame(pixels, width, height));
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    // The next `count` values of a generator started afresh, leaving the game's generator at its start.
    static std::vector<int> freshDraws(int count) {
        KSResetRand();
        std::vector<int> draws;
        for (int i = 0; i < count; ++i) {
            draws.push_back(KSRand());
        }
        KSResetRand();
        return draws;
    }
};
