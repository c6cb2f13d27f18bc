#include "widgets/DragBox.h"

#include <gtest/gtest.h>

#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "support/SceneFixture.h"

// The drag box driven through its scene as the director drives it: pointer events in scene points and
// frames of 1/60 s.

namespace {
constexpr float kFrame = 1.0f / 60.0f;

// A box over the whole screen that drags horizontally between -400 and 400; a button and a handler
// inside it that must never run.
const char* kHouse = R"(<scene>
    <dragbox name="box" x="0" y="0" w="1000" h="600" drag_horizontally="true"
             min_displacement_x="-400" max_displacement_x="400" on_click="op1" on_mouse_down="op1">
      <button name="inner" x="0" y="0" w="1000" h="600" on_click="op2">
        <container name="default"/><container name="active" visible="false"/>
        <container name="pressed" visible="false"/><container name="disabled" visible="false"/>
      </button>
      <image name="marker" x="100" y="100" w="10" h="10" color="ff0000"/>
    </dragbox>
    <container name="outside" x="0" y="650" w="1000" h="100"/>
  </scene>)";

class DragBoxTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(1024, 768));
        scene = sceneFrom(kHouse);
        box = dynamic_cast<DragBox*>(scene->getChildByName("box"));
        ASSERT_NE(box, nullptr);
    }

    void step(int count = 1) { frames(*scene, count); }
    float x() const { return box->displacement().x; }

    void press(float px, float py) {
        scene->mouseMove(KSMakePoint(px, py));
        scene->buttonDown(msLeft, KSMakePoint(px, py));
    }
    void moveTo(float px, float py) { scene->mouseMove(KSMakePoint(px, py)); }
    void release(float px, float py) { scene->buttonUp(msLeft, KSMakePoint(px, py)); }

    // A drag from `from_x` to `to_x` at y 300 over `count` frames, one pointer move after each frame.
    void dragOverFrames(float from_x, float to_x, int count) {
        press(from_x, 300);
        for (int i = 1; i <= count; ++i) {
            step();
            moveTo(from_x + (to_x - from_x) * static_cast<float>(i) / static_cast<float>(count), 300);
        }
    }

    Ref<RecordingScene> scene;
    DragBox* box = nullptr;
};
} // namespace

TEST_F(DragBoxTest, MadeFromItsElementWithItsAttributes) {
    write("box.sg.xml", R"(<scene>
        <dragbox name="a" drag_vertically="true" min_displacement_x="-5" min_displacement_y="-6"
                 max_displacement_x="7" max_displacement_y="8" autoscroll_speed="250"/>
        <dragbox name="b"/>
      </scene>)");
    auto other = DisplayObject::make<RecordingScene>();
    other->loadFromFile("box.sg.xml");
    auto* a = dynamic_cast<DragBox*>(other->getChildByName("a"));
    auto* b = dynamic_cast<DragBox*>(other->getChildByName("b"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->minDisplacement(), KSMakePoint(-5, -6));
    EXPECT_EQ(a->maxDisplacement(), KSMakePoint(7, 8));
    EXPECT_EQ(a->autoscrollSpeed(), 250.0f);
    // Defaults: no axis dragged, limits 0, scroll speed 500, brake 300, state switches stop at the box.
    EXPECT_EQ(b->maxDisplacement(), KSZeroPoint);
    EXPECT_EQ(b->autoscrollSpeed(), 500.0f);
    EXPECT_EQ(b->brake(), 300.0f);
    EXPECT_TRUE(b->stateStop());
}

TEST_F(DragBoxTest, ContentFollowsThePointerOnItsAxisAndStopsAtTheLimits) {
    press(500, 300);
    moveTo(620, 350);
    EXPECT_EQ(box->displacement(), KSMakePoint(120, 0)) << "one to one, and only horizontally";
    moveTo(1000, 300);
    EXPECT_EQ(x(), 400.0f) << "held at the maximum";
    // Turning back moves the content at once: there is no stretch to win back first.
    moveTo(990, 300);
    EXPECT_EQ(x(), 390.0f);
    moveTo(0, 300);
    EXPECT_EQ(x(), -400.0f) << "held at the minimum";
    moveTo(30, 300);
    EXPECT_EQ(x(), -370.0f);
}

TEST_F(DragBoxTest, AllLimitsZeroNeverMoves) {
    box->setLimits(KSZeroPoint, KSZeroPoint);
    dragOverFrames(500, 700, 6);
    EXPECT_EQ(x(), 0.0f);
    release(700, 300);
    step(30);
    box->startSlide(KSMakePoint(120, 0));
    step(30);
    box->scrollTo(KSMakePoint(-300, 0));
    step(60);
    EXPECT_EQ(box->displacement(), KSZeroPoint);
}

TEST_F(DragBoxTest, QuickFlickThrowsAndTheBrakeSettlesIt) {
    box->setLimits(KSMakePoint(-5000, 0), KSMakePoint(5000, 0));
    dragOverFrames(300, 500, 6); // 200 pixels in 0.1 s
    release(500, 300);
    EXPECT_NEAR(box->speed(), 1000.0f, 1.0f) << "half of 200 pixels per 0.1 s";
    EXPECT_EQ(box->direction(), KSMakePoint(1, 0));
    const float released_at = x();
    step();
    EXPECT_NEAR(box->speed(), 995.0f, 1.0f) << "300 per second is 5 a frame";
    EXPECT_NEAR(x() - released_at, 1000.0f / 60.0f, 0.1f);
    step(198);
    EXPECT_GT(box->speed(), 0.0f);
    step(2);
    EXPECT_EQ(box->speed(), 0.0f) << "1000 / 5 = 200 frames";
    const float settled = x();
    // Distance of a braked throw: the sum of speed × dt over its frames, about v² / 2b.
    EXPECT_NEAR(settled - released_at, 1000.0f * 1000.0f / (2.0f * 300.0f), 20.0f);
    step(30);
    EXPECT_EQ(x(), settled) << "a settled throw stays put";
}

TEST_F(DragBoxTest, ThrowFollowsThePointersLastMoments) {
    struct Case {
        const char* what;
        float back;      // how far the pointer turns back at the end, in the last frames
        float want_dir;  // expected direction of the throw
        bool rest_first; // the pointer rests half a second before the release
    };
    const Case cases[] = {
        {"a slow drag that rested before the release throws nothing", 0, 0, true},
        {"a drag that turned back at the end throws the way it went last", -90, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->setDisplacement(KSZeroPoint);
        dragOverFrames(200, 500, 60); // 300 pixels in a second
        if (c.rest_first) {
            step(30);
        }
        if (c.back != 0) {
            for (int i = 1; i <= 6; ++i) {
                step();
                moveTo(500 + c.back * static_cast<float>(i) / 6.0f, 300);
            }
        }
        const float where = x();
        release(500 + c.back, 300);
        if (c.want_dir == 0) {
            EXPECT_EQ(box->speed(), 0.0f);
        } else {
            EXPECT_GT(box->speed(), 100.0f);
            EXPECT_EQ(box->direction().x, c.want_dir);
        }
        step();
        if (c.want_dir == 0) {
            EXPECT_EQ(x(), where);
        } else {
            EXPECT_LT(x(), where);
        }
        step(120);
    }
}

TEST_F(DragBoxTest, ThrowEndsAtALimit) {
    dragOverFrames(300, 600, 6); // a hard flick towards the maximum, which is 100 away after the drag
    release(600, 300);
    step(20);
    EXPECT_EQ(x(), 400.0f);
    EXPECT_EQ(box->speed(), 0.0f) << "nothing left to move at the limit";
}

TEST_F(DragBoxTest, LeavingTheBoxEndsTheDragWithoutAThrow) {
    dragOverFrames(300, 500, 6);
    const float where = x();
    moveTo(500, 700); // onto the object below the box
    EXPECT_FALSE(box->dragging());
    EXPECT_EQ(box->speed(), 0.0f);
    EXPECT_EQ(box->direction(), KSZeroPoint);
    release(500, 700);
    step(10);
    EXPECT_EQ(x(), where);
}

TEST_F(DragBoxTest, PressingStopsAScrollAndASlide) {
    box->scrollTo(KSMakePoint(900, 0)); // brings x 900 to the centre 500: displacement -400
    step(10);
    EXPECT_TRUE(box->scrolling());
    press(500, 300);
    EXPECT_FALSE(box->scrolling());
    float where = x();
    step(10);
    EXPECT_EQ(x(), where);
    release(500, 300);

    box->startSlide(KSMakePoint(120, 0));
    step(5);
    press(500, 300);
    EXPECT_FALSE(box->sliding());
    where = x();
    moveTo(510, 300);
    step(5);
    EXPECT_NEAR(x(), where + 10.0f, 0.001f) << "only the pointer moves the content while it is held";
}

TEST_F(DragBoxTest, ScrollToBringsAPointToTheCentreAndLandsOnIt) {
    LogCapture log;
    box->scrollTo(KSMakePoint(260, 0)); // centre x 500: target displacement 240, 0.48 s at 500 px/s
    EXPECT_TRUE(log.contains("scrollTo: 0.480000, (260.000000, 0.000000) nd: (240.000000, 0.000000)"));
    step();
    EXPECT_NEAR(x(), 500.0f / 60.0f, 0.01f);
    step(40);
    EXPECT_EQ(x(), 240.0f) << "exactly on the target, not a frame's step past it";
    EXPECT_FALSE(box->scrolling());

    // Beyond the limits the target is clamped; within 20 pixels of it nothing moves.
    box->scrollTo(KSMakePoint(-2000, 0));
    step(60);
    EXPECT_EQ(x(), 400.0f);
    log.lines.clear();
    box->scrollTo(KSMakePoint(115, 0)); // target 385: 15 pixels away
    EXPECT_TRUE(log.contains("scrollTo: NO SCROLL"));
    step(10);
    EXPECT_EQ(x(), 400.0f);
}

TEST_F(DragBoxTest, SlideRunsUntilStoppedAndIsHeldAtTheLimits) {
    box->startSlide(KSMakePoint(-120, 0));
    step(60);
    EXPECT_NEAR(x(), -120.0f, 0.01f);
    step(600);
    EXPECT_EQ(x(), -400.0f);
    EXPECT_TRUE(box->sliding());
    box->stopSlide();
    box->startSlide(KSMakePoint(120, 0));
    step(30);
    EXPECT_NEAR(x(), -340.0f, 0.01f);
    box->stopSlide();
    step(30);
    EXPECT_NEAR(x(), -340.0f, 0.01f);
}

TEST_F(DragBoxTest, ChildrenGetNoPointerEventsAndTheBoxRunsNoHandlers) {
    dragOverFrames(300, 400, 3);
    release(400, 300);
    press(450, 300);
    release(450, 300);
    EXPECT_TRUE(scene->calls.empty());
    EXPECT_EQ(box->hoverChild(), nullptr);
}

TEST_F(DragBoxTest, DrawsItsContentShiftedByTheDisplacement) {
    box->setDisplacement(KSMakePoint(-60, 0));
    Director::render()->begin();
    scene->frame(0.0f);
    Director::render()->end();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(Director::device()->readFrame(pixels, width, height));
    const auto at = [&](int px, int py) { return pixels[static_cast<std::size_t>(py * width + px)]; };
    EXPECT_EQ(at(45, 105), 0xFFFF0000u) << "the marker at 100 drawn at 40";
    EXPECT_NE(at(105, 105), 0xFFFF0000u);
}
