// The OpenGL device against the software device, on a real X display (run by with_xvfb.sh).

#include <SDL.h>
#include <sys/resource.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "app/Director.h"
#include "libksgl/platform/WindowPixels.h"
#include "platform/GLDevice.h"
#include "render/Bitmap.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "render/RenderState.h"
#include "render/d3d_bridge.h"
#include "scene/Image.h"

namespace {
class GLDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display: run under xvfb-run";
        }
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        device = std::make_unique<GLDevice>();
        if (!device->setVideoMode(320, 240, false)) {
            GTEST_SKIP() << "no OpenGL on this display: " << SDL_GetError();
        }
        device->setPacing(false);
        setD3DDevice(device.get());
        render = Render::init(KSMakeSize(320, 240), KSMakeSize(320, 240));
    }
    void TearDown() override {
        render.reset();
        setD3DDevice(nullptr);
        device.reset();
        SDL_Quit();
    }

    std::uint32_t pixel(int x, int y) {
        std::vector<std::uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(device->readFrame(pixels, width, height));
        return pixels[static_cast<std::size_t>(y * width + x)];
    }

    void drawScene(const ImageData& image) {
        render->begin();
        render->setColor(KSMakeColor(0xFF101010u));
        render->drawRect(KSMakeRect(0, 0, 320, 240));
        render->setColor(KSMakeColor(0xFFFFFFFFu));
        render->setImageData(&image);
        render->drawRect(KSMakeRect(10, 10, 100, 100));
        render->setImageData(nullptr);
        render->setColor(KSMakeColor(0x80FF0000u));
        render->drawRect(KSMakeRect(200, 10, 50, 50));
        render->end();
    }

    std::unique_ptr<GLDevice> device;
    Ref<Render> render;
};

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) {
            return false;
        }
    }
    return true;
}
} // namespace

TEST_F(GLDeviceTest, DrawsLikeTheSoftwareDeviceAndKeepsTexturesAcrossAModeChange) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(32, 32));
    for (int i = 0; i < 32 * 32; ++i) {
        bitmap->getPixels()[i] = (i % 32) < 16 ? 0xFF20C040u : 0xFF3050E0u;
    }
    auto image = render->loadBitmap(*bitmap);
    ASSERT_TRUE(image);
    drawScene(*image);
    const std::uint32_t left = pixel(30, 60), right = pixel(90, 60), blended = pixel(220, 30);
    EXPECT_TRUE(near(left, 0xFF20C040u, 2)) << std::hex << left;
    EXPECT_TRUE(near(right, 0xFF3050E0u, 2)) << std::hex << right;
    EXPECT_TRUE(near(blended, 0xFF880808u, 2)) << std::hex << blended;
    EXPECT_TRUE(near(pixel(5, 5), 0xFF101010u, 0)) << std::hex << pixel(5, 5);

    // A new video mode may bring a new GL context: the textures are dumped and restored around it.
    for (KSSize mode : {KSMakeSize(400, 300), KSMakeSize(320, 240)}) {
        render->dumpTextures();
        ASSERT_TRUE(device->setVideoMode(static_cast<int>(mode.width), static_cast<int>(mode.height), false));
        render->setOrtho(KSMakeSize(320, 240), mode);
        render->restoreTextures();
        drawScene(*image);
        // The next frame of the mode is shown as drawn, however the device presents it.
        device->invalidate();
        drawScene(*image);
        std::vector<std::uint32_t> drawn;
        int width = 0, height = 0;
        ASSERT_TRUE(device->readFrame(drawn, width, height));
        ASSERT_EQ(width, static_cast<int>(mode.width));
        EXPECT_EQ(windowPixels(width, height), drawn);
    }
    EXPECT_TRUE(near(pixel(30, 60), left, 0));
    EXPECT_TRUE(near(pixel(90, 60), right, 0));
}

// An object drawn "using_fbo" asks for an off-screen image; this device layer does not redirect drawing
// into it, so the children are drawn straight into the frame from the parent's origin, and the image,
// made transparent, is drawn over the object's rectangle without changing a pixel.
TEST_F(GLDeviceTest, AnObjectUsingFboDrawsItsChildrenFromItsParentsOriginAndItsImageShowsNothing) {
    RenderState::current().render = render; // display objects made from now on draw with it
    struct Forget {
        ~Forget() { RenderState::current().render.reset(); }
    } forget;
    auto root = DisplayObject::makeWithRect(KSMakeRect(0, 0, 320, 240));
    auto background = DisplayObject::makeWithRect<Image>(KSMakeRect(0, 0, 320, 240));
    background->setColor(KSMakeColor(0xFF101010u));
    root->addChild(background);
    auto holder = DisplayObject::makeWithRect(KSMakeRect(100, 80, 80, 60));
    holder->setUsingFbo(true);
    auto child = DisplayObject::makeWithRect<Image>(KSMakeRect(10, 10, 20, 20));
    holder->addChild(child);
    root->addChild(holder);
    // The image is made in the first frame and kept; the child changes colour so that every frame is drawn.
    for (std::uint32_t colour : {0xFF20C040u, 0xFFC04020u, 0xFF2040C0u}) {
        child->setColor(KSMakeColor(colour));
        render->begin();
        root->frame(1.0f / 60.0f);
        render->end();
        EXPECT_TRUE(near(pixel(20, 20), colour, 0)) << std::hex << colour << " " << pixel(20, 20);
        EXPECT_TRUE(near(pixel(29, 29), colour, 0)) << std::hex << colour;
        EXPECT_TRUE(near(pixel(31, 31), 0xFF101010u, 0)) << std::hex << colour;
        for (KSPoint p :
             {KSMakePoint(101, 81), KSMakePoint(120, 100), KSMakePoint(140, 110), KSMakePoint(178, 138)}) {
            const std::uint32_t shown = pixel(static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_TRUE(near(shown, 0xFF101010u, 0)) << KSDescription(p) << " " << std::hex << shown;
        }
    }
}

// A frame that changes in places is drawn only in those places: over the back buffer kept from the last
// frame and copied to the window in those places where GLX allows it, otherwise from the copy of the last
// frame in a texture and swapped. Either way the picture, drawn and shown, is the one a whole redraw
// gives, also where changed places meet or overlap.
TEST_F(GLDeviceTest, RedrawingOnlyTheChangesGivesTheSamePictureAsAWholeFrame) {
    auto bitmap = Bitmap::init_empty(KSMakeSize(24, 24));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            bitmap->getPixels()[y * 24 + x] =
                ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100) ? 0xC0E0A040u : 0u;
        }
    }
    auto ball = render->loadBitmap(*bitmap);
    ASSERT_TRUE(ball);
    auto frame = [&](float grow) {
        render->begin();
        render->setColor(KSMakeColor(0xFF204060u));
        render->drawRect(KSMakeRect(0, 0, 320, 240));
        render->setColor(KSMakeColor(0xFFFFFFFFu));
        render->setImageData(ball.get());
        for (int i = 0; i < 5; ++i) { // a bent row of markers that grow into each other
            const float x = i < 3 ? 40.0f + i * 28.0f : 96.0f;
            const float y = i < 3 ? 40.0f : 40.0f + (i - 2) * 28.0f;
            render->drawRect(KSMakeRect(x - grow, y - grow, 28 + 2 * grow, 28 + 2 * grow));
        }
        render->setImageData(nullptr);
        render->end();
    };
    const bool in_places = device->presentsInPlaces();
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed && in_places ? "presented in places" : "swapped");
        device->allowPresentInPlaces(allowed);
        device->invalidate();
        std::vector<std::uint32_t> shrunk, grown, expected;
        int width = 0, height = 0;
        frame(0.0f); // drawn whole
        frame(3.0f); // drawn whole (nothing kept yet to draw over), and kept
        frame(1.5f); // in places
        ASSERT_TRUE(device->readFrame(shrunk, width, height));
        if (allowed && in_places) {
            EXPECT_EQ(windowPixels(width, height), shrunk);
        }
        frame(3.0f); // in places, over a frame itself drawn in places
        ASSERT_TRUE(device->readFrame(grown, width, height));
        if (allowed && in_places) {
            EXPECT_EQ(windowPixels(width, height), grown);
        }
        const std::uint64_t presented = device->presentedFrames();
        device->invalidate();
        frame(3.0f);
        ASSERT_EQ(device->presentedFrames(), presented + 1);
        ASSERT_TRUE(device->readFrame(expected, width, height));
        EXPECT_EQ(grown, expected);
        device->invalidate();
        frame(1.5f);
        ASSERT_TRUE(device->readFrame(expected, width, height));
        EXPECT_EQ(shrunk, expected);
    }
    EXPECT_FALSE(device->presentsInPlaces());
    device->allowPresentInPlaces(true);
    EXPECT_EQ(device->presentsInPlaces(), in_places);
}

// What no quad covers (the bars beside the scene) is black in every frame, however it is presented: a
// popup that grew over the bar leaves nothing there once it has gone.
TEST_F(GLDeviceTest, WhatNoQuadCoversShowsBlackNotAnEarlierFrame) {
    auto frame = [&](bool popup) {
        render->begin();
        render->setColor(KSMakeColor(0xFF204060u));
        render->drawRect(KSMakeRect(0, 40, 320, 200));
        if (popup) {
            render->setColor(KSMakeColor(0xFFE0C080u));
            render->drawRect(KSMakeRect(60, 10, 200, 120));
        }
        render->end();
    };
    for (bool in_places : {true, false}) {
        SCOPED_TRACE(in_places ? "in places where the device can" : "swapped");
        device->allowPresentInPlaces(in_places);
        device->invalidate();
        frame(true);
        frame(true);
        ASSERT_TRUE(near(pixel(160, 20), 0xFFE0C080u, 0));
        frame(false); // in places
        EXPECT_TRUE(near(pixel(160, 20), 0xFF000000u, 0)) << std::hex << pixel(160, 20);
        EXPECT_TRUE(near(pixel(160, 100), 0xFF204060u, 0)) << std::hex << pixel(160, 100);
        frame(true);
        device->invalidate();
        frame(false); // whole
        EXPECT_TRUE(near(pixel(160, 20), 0xFF000000u, 0)) << std::hex << pixel(160, 20);
    }
}

// A frame of many layers drawn again and again takes no new memory from the system once the first frames
// are done: the driver's per-frame memory is reused, not faulted in afresh (which cost a quarter of the
// game's processor time on a software driver).
TEST_F(GLDeviceTest, FramesAfterTheFirstTakeNoNewPagesFromTheSystem) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator holds freed blocks back and gives new ones new pages";
#endif
    ASSERT_TRUE(device->setVideoMode(1280, 1024, false));
    render = Render::init(KSMakeSize(1280, 1024), KSMakeSize(1280, 1024));
    auto bitmap = Bitmap::init_empty(KSMakeSize(32, 32));
    for (int i = 0; i < 32 * 32; ++i) {
        bitmap->getPixels()[i] = 0xC0806040u;
    }
    auto tile = render->loadBitmap(*bitmap);
    ASSERT_TRUE(tile);
    auto frame = [&](int n) {
        render->begin();
        render->setColor(KSMakeColor(n % 2 == 0 ? 0xFF204060u : 0xFF206040u)); // the whole frame changes
        render->drawRect(KSMakeRect(0, 0, 1280, 1024));
        render->setColor(KSMakeColor(0xFFFFFFFFu));
        render->setImageData(tile.get());
        for (int layer = 0; layer < 3; ++layer) {
            for (int y = 0; y < 1024; y += 32) {
                for (int x = 0; x < 1280; x += 32) {
                    render->drawRect(
                        KSMakeRect(static_cast<float>(x + layer * 5), static_cast<float>(y), 32, 32));
                }
            }
        }
        render->setImageData(nullptr);
        render->end();
    };
    auto minor_faults = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt;
    };
    for (int n = 0; n < 10; ++n) {
        frame(n);
    }
    const long before = minor_faults();
    constexpr int kFrames = 20;
    for (int n = 0; n < kFrames; ++n) {
        frame(n);
    }
    EXPECT_LT(minor_faults() - before, kFrames * 10) << "pages faulted in over " << kFrames << " frames";
}
