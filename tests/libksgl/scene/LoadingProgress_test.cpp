// Loading progress: which start wins when loads nest, and the frames drawn while a file loads.

#include "scene/LoadingProgress.h"

#include <gtest/gtest.h>

#include "platform/PlatformState.h"
#include "support/SceneFixture.h"

namespace {
// A progress display that records its values and the frames drawn of the scene it stands in.
class CountingBar : public DisplayObject, public KSProgressDisplay {
public:
    void setValue(float value) override { values.push_back(value); }
    void frame(float dt) override {
        // The time step is recorded before the base class runs, so one entry stands for one drawn
        // frame of the scene.
        frame_times.push_back(dt);
        DisplayObject::frame(dt);
    }
    std::vector<float> values;
    std::vector<float> frame_times;
};

class LoadingProgressTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        scene = DisplayObject::make<Scene>();
        bar = DisplayObject::make<CountingBar>();
        bar->setName("bar");
        scene->addChild(bar);
        // A progress looks up its display by name in the current scene, so the scene has to be set
        // before any start.
        Director::setScene(scene);
    }

    Ref<Scene> scene;
    Ref<CountingBar> bar;
};
} // namespace

TEST_F(LoadingProgressTest, AProgressHoldingItsDisplayIgnoresASecondStart) {
    Director::startProgress("bar", "first");
    Director::startProgress("bar", "second");
    // The capture begins after both starts, so it holds only what ending the progress logs.
    LogCapture log;
    Director::endProgress();
    EXPECT_TRUE(log.contains("endProgress called first 0"));
    EXPECT_TRUE(Director::progress().sceneSizes().contains("first"));
    EXPECT_FALSE(Director::progress().sceneSizes().contains("second"));
    // No object was counted, so the display receives only the final 1. One end is enough for the
    // two starts.
    EXPECT_EQ(bar->values, (std::vector<float>{1.0f}));
    EXPECT_FALSE(Director::progress().running());
}

TEST_F(LoadingProgressTest, AProgressWithoutADisplayIsReplacedByTheNext) {
    // A start whose display is not found still counts as running, but the next start may take its
    // place.
    Director::startProgress("no_such_bar", "first");
    EXPECT_TRUE(Director::progress().running());
    Director::startProgress("bar", "second");
    Director::incrementProgress();
    LogCapture log;
    Director::endProgress();
    EXPECT_TRUE(log.contains("endProgress called second 2"));
    EXPECT_FALSE(Director::progress().sceneSizes().contains("first"));
    // With no remembered size the total is kept one ahead of the count: one object gives 1 / 2,
    // and that total of 2 is what the log shows.
    EXPECT_EQ(bar->values, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FALSE(Director::progress().running());
}

TEST_F(LoadingProgressTest, DrawsTheFirstObjectThenAFrameOnlyAfterMoreThanAFiftiethOfASecond) {
    Director::openOffscreenWindow(KSMakeSize(1024, 768));
    Director::setFixedFrameTime(1.0f / 60.0f); // a clock that moves only when the test moves it
    // Taken by reference, so advancing it moves the same clock the Director reads.
    FrameClock& clock = PlatformState::current().clock;
    Director::startProgress("bar", "file");
    Director::incrementProgress();
    EXPECT_EQ(bar->frame_times.size(), 1u) << "the first object shows the loading screen";
    Director::incrementProgress();
    // 20.1 ms is cut to 20 ms, and a frame is drawn only when more than 20 ms have passed.
    clock.advanceFixedClock(0.0201f); // 20 ms on the millisecond clock: not more
    Director::incrementProgress();
    EXPECT_EQ(bar->frame_times.size(), 1u);
    // The clock is now about 41 ms past the first frame, which is over the limit.
    clock.advanceFixedClock(0.021f);
    Director::incrementProgress();
    ASSERT_EQ(bar->frame_times.size(), 2u);
    // The step is 0.021 and not 0.041, because the object before this one was counted after the
    // first advance even though it drew nothing.
    EXPECT_FLOAT_EQ(bar->frame_times[1], 0.021f) << "the frame's time counts from the previous object";
    Director::incrementProgress();
    EXPECT_EQ(bar->frame_times.size(), 2u) << "the mark moved with the frame";
    Director::endProgress();
    // Five objects and the final 1 make six values; the fifth is 5 / (5 + 1).
    ASSERT_EQ(bar->values.size(), 6u);
    EXPECT_FLOAT_EQ(bar->values[4], 5.0f / 6.0f);
}
