/*
 * Checks which image an animation shows at a given time, when it counts as finished, and how a
 * sprite switches between its named animations. The fixture writes four small pictures to disk,
 * and the tests load them through the renderer and compare image pointers. A sprite holds its
 * animations as children and makes the one named like its state visible. When a non-looping one
 * ends, the sprite goes back to "default".
 */
#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include "render/Bitmap.h"
#include "render/Render.h"
#include "scene/Animation.h"
#include "support/SceneFixture.h"

namespace {
class SpriteTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(64, 48));
        for (const char* name : {"a", "b", "c", "d"}) {
            auto bitmap = Bitmap::init_empty(KSMakeSize(4, 4));
            std::string path = data.file(std::string("gfx/") + name + ".png");
            KSCreateDirectories(data.file("gfx"));
            // saveToFile reports success with an empty string. A fatal failure in SetUp keeps the
            // test body from running.
            ASSERT_EQ(bitmap->saveToFile(path), "");
        }
    }
    // Comparing raw pointers works because loadImage returns the same object when a name is asked
    // for again.
    ImageData* image(const char* name) {
        return Director::render()->loadImage(std::string("gfx/") + name + ".png").get();
    }
};
} // namespace

TEST_F(SpriteTest, FrameAtBoundaryTimes) {
    auto animation = DisplayObject::make<Animation>();
    animation->addFrame(Director::render()->loadImage("gfx/a.png"), 0.1f);
    animation->addFrame(Director::render()->loadImage("gfx/b.png"), 0.2f);
    animation->addFrame(Director::render()->loadImage("gfx/c.png"), 0.3f);
    // The frames end at 0.1, 0.3 and 0.6 s, and a boundary belongs to the frame that ends there:
    // 0.1 still shows "a". Without looping, time 0 gives the last frame, as do 0.6 and later
    // times.
    struct Case {
        float time;
        const char* shows;
    } once[] = {{0.05f, "a"}, {0.1f, "a"}, {0.15f, "b"}, {0.25f, "b"},
                {0.31f, "c"}, {0.0f, "c"}, {0.6f, "c"},  {9.0f, "c"}};
    for (const Case& c : once) {
        EXPECT_EQ(animation->getFrameAt(c.time), image(c.shows)) << c.time;
    }
    animation->setLoop(true);
    // Looping wraps by the length of 0.6 s: 0.65 becomes 0.05, inside "a", while 1.2 lands on the
    // wrap point and shows the last frame.
    EXPECT_EQ(animation->getFrameAt(0.65f), image("a"));
    EXPECT_EQ(animation->getFrameAt(1.2f), image("c"));
    EXPECT_FALSE(animation->finished());
}

TEST_F(SpriteTest, FinishedOnceItsTimeReachesItsLength) {
    auto animation = DisplayObject::make<Animation>();
    EXPECT_EQ(animation->getFrameAt(0.0f), nullptr);
    animation->addFrame(Director::render()->loadImage("gfx/a.png"), 0.5f);
    EXPECT_FLOAT_EQ(animation->len(), 0.0f); // one frame has no length
    EXPECT_TRUE(animation->finished());
    // The second frame makes the length 0.5 + 0.1 = 0.6 s, so the animation that was finished at
    // time 0 is running again.
    animation->addFrame(Director::render()->loadImage("gfx/b.png"), 0.1f);
    EXPECT_FALSE(animation->finished());
    animation->frame(0.6f);
    EXPECT_TRUE(animation->finished());
}

TEST_F(SpriteTest, NonLoopingStateReturnsToDefaultReset) {
    // The "pop" lengths and the 0.0625 s steps are exact in binary, so four steps add up to 0.25
    // with no rounding error.
    write("ball.sprite.xml", R"(<sprite w="20" h="20">
        <animation name="default" loop="true">
          <frame filename="gfx/a.png" length="0.5"/><frame filename="gfx/d.png" length="0.5"/>
        </animation>
        <animation name="pop">
          <frame filename="gfx/b.png" length="0.125"/><frame filename="gfx/c.png" length="0.125"/>
        </animation>
        <animation name="blink"><frame filename="gfx/c.png" length="1"/></animation>
      </sprite>)");
    auto sprite = DisplayObject::make<Sprite>();
    // An empty rectangle lets the sprite take its 20 × 20 size from the file.
    sprite->initWithRect(KSMakeRect(0, 0, 0, 0), "ball.sprite.xml");
    EXPECT_EQ(sprite->state(), "default");
    EXPECT_EQ(sprite->rect().size, KSMakeSize(20, 20));
    for (const auto& child : sprite->children()) {
        EXPECT_EQ(child->rect().size, KSMakeSize(20, 20));
        EXPECT_EQ(child->visible(), child->name() == "default");
        EXPECT_FALSE(child->enabled());
    }
    sprite->setState("pop");
    ASSERT_NE(sprite->getChildByName("pop"), nullptr);
    EXPECT_TRUE(sprite->getChildByName("pop")->visible());
    ASSERT_NE(sprite->getChildByName("default"), nullptr);
    EXPECT_FALSE(sprite->getChildByName("default")->visible());
    // Three steps reach 0.1875 s, still short of the end.
    for (int i = 0; i < 3; ++i) {
        sprite->frame(0.0625f);
    }
    EXPECT_EQ(sprite->state(), "pop");
    sprite->frame(0.0625f); // 0.25 s: the pop has ended
    EXPECT_EQ(sprite->state(), "default");
    // The ended animation is rewound, so its next run starts from the beginning.
    EXPECT_FLOAT_EQ(sprite->getChildByName("pop")->time(), 0.0f);
    // A one-frame state ends at once: the next frame step shows "default" again.
    sprite->setState("blink");
    // The single frame's length of 1 s does not count: a one-frame animation has length 0.
    sprite->frame(1.0f / 60.0f);
    EXPECT_EQ(sprite->state(), "default");
    // A state without an animation shows nothing and never ends.
    sprite->setState("nothing");
    sprite->frame(1.0f);
    EXPECT_EQ(sprite->state(), "nothing");
    EXPECT_EQ(sprite->currentAnimation(), nullptr);
}
