#include "scene/AffineAnimation.h"

#include <gtest/gtest.h>

#include "core/XMLElement.h"
#include "render/Render.h"
#include "support/RenderFixture.h"
#include "support/SceneFixture.h"

namespace {
// The pose an animation gives the origin at a time, read back through the renderer.
KSPoint poseAt(const AffineAnimation& animation, float time) {
    RenderFixture f(KSMakeSize(100, 100), 100, 100);
    f.render->begin();
    animation.apply(*f.render, time);
    KSPoint p = f.render->translatePoint(KSZeroPoint);
    f.render->end();
    return p;
}

Ref<AffineAnimation> parse(const char* xml) {
    auto animation = AffineAnimation::make();
    animation->loadFromXMLElement(*XMLElement::initWithString(xml));
    return animation;
}
} // namespace

TEST(AffineAnimation, HoldsOrLoopsAfterItsEnd) {
    auto holding = parse(R"(<a><key t="0"/><key t="1" move_x="10"/></a>)");
    EXPECT_FLOAT_EQ(holding->len(), 1.0f);
    EXPECT_FLOAT_EQ(poseAt(*holding, 0.25f).x, 2.5f);
    EXPECT_FLOAT_EQ(poseAt(*holding, 2.5f).x, 10.0f);
    auto looping = parse(R"(<a loop="true"><key t="0"/><key t="1" move_x="10"/></a>)");
    EXPECT_FLOAT_EQ(poseAt(*looping, 2.5f).x, 5.0f);
}

TEST(AffineAnimation, RotatesAndScalesAboutThePivot) {
    auto animation = parse(R"(<a><key t="0" angle="90" scale="2"/><key t="1" angle="90" scale="2"/></a>)");
    animation->setPivot(KSMakePoint(10, 10));
    // (10, 10) is the pivot: it stays; (11, 10) is scaled to 2 away and turned a quarter.
    KSPoint pivot_pose;
    {
        RenderFixture f(KSMakeSize(100, 100), 100, 100);
        f.render->begin();
        animation->apply(*f.render, 0.5f);
        pivot_pose = f.render->translatePoint(KSMakePoint(10, 10));
        KSPoint moved = f.render->translatePoint(KSMakePoint(11, 10));
        EXPECT_NEAR(moved.x, 10.0f, 1e-4f);
        EXPECT_NEAR(moved.y, 12.0f, 1e-4f);
        f.render->end();
    }
    EXPECT_NEAR(pivot_pose.x, 10.0f, 1e-4f);
    EXPECT_NEAR(pivot_pose.y, 10.0f, 1e-4f);
}

TEST(AffineAnimation, KeysAndTheirAttributes) {
    auto animation = parse(R"(<a><key t="0.5" scale="2" scale_y="3" color="ff000080" move_y="-4"/><other/></a>)");
    ASSERT_EQ(animation->keys().size(), 1u);
    const AffineAnimationKey& key = *animation->keys()[0];
    EXPECT_EQ(key.scale(), KSMakePoint(2, 3));
    EXPECT_EQ(key.color().rep, 0x80FF0000u);
    EXPECT_EQ(key.move(), KSMakePoint(0, -4));
    EXPECT_EQ(poseAt(*animation, 0.5f), KSZeroPoint); // fewer than two keys apply nothing
}

TEST(AffineAnimation, KeysOutOfOrderMatchNothingBetweenThem) {
    auto animation = parse(R"(<a><key t="1" move_x="10"/><key t="0"/></a>)");
    EXPECT_EQ(poseAt(*animation, 0.5f), KSZeroPoint);
    EXPECT_EQ(poseAt(*animation, 3.0f), KSZeroPoint); // held at its length 1: still no pair
    auto looping_empty = parse(R"(<a loop="true"><key t="0" move_x="3"/><key t="0" move_x="7"/></a>)");
    EXPECT_TRUE(std::isfinite(poseAt(*looping_empty, 5.0f).x)); // length 0 loops without dividing by zero
}

using AffineAnimationCache = SceneFixture;

TEST_F(AffineAnimationCache, OneFileOneAnimationSharedPivot) {
    write("pulse.anim.xml", R"(<a><key t="0"/><key t="1" scale="2"/></a>)");
    auto scene = sceneFrom(R"(<scene>
        <container name="small" x="0" y="0" w="10" h="10" affine_animation="pulse.anim.xml"/>
        <container name="big" x="100" y="100" w="50" h="50" affine_animation="pulse.anim.xml"/>
      </scene>)");
    AffineAnimation* a = scene->getChildByName("small")->animation();
    AffineAnimation* b = scene->getChildByName("big")->animation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->pivot(), KSMakePoint(125, 125)); // set by the object that received it last
    AffineAnimation* missing = AffineAnimation::affineAnimationFromFile("no/such.anim.xml").get();
    EXPECT_TRUE(missing->keys().empty());
}
