/*
 * Checks how a keyed animation turns a time into a transform and a colour on the renderer. Small
 * XML animations are parsed, applied at a chosen time between the renderer's begin() and end(),
 * and read back through translatePoint() or color(), so interpolation is judged by its effect. The
 * AffineAnimationCache tests go through scene files instead, where containers that name the same
 * file share one animation and its pivot. One of those also draws into an offscreen window and
 * probes pixels on both sides of the expected edges.
 */
#include "scene/AffineAnimation.h"

#include <gtest/gtest.h>

#include "core/XMLElement.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "support/RenderFixture.h"
#include "support/SceneFixture.h"

namespace {
// The pose an animation gives the origin at a time, read back through the renderer.
KSPoint poseAt(const AffineAnimation& animation, float time) {
    RenderFixture f(KSMakeSize(100, 100), 100, 100);
    f.render->begin();
    animation.apply(*f.render, time);
    // The point is read between apply() and end(). With a start at the origin, a pose that only
    // moves gives its offset directly.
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
    // The first key has no move_x, which counts as 0, so a quarter of the way from 0 to 10 is 2.5.
    EXPECT_FLOAT_EQ(poseAt(*holding, 0.25f).x, 2.5f);
    EXPECT_FLOAT_EQ(poseAt(*holding, 2.5f).x, 10.0f);
    auto looping = parse(R"(<a loop="true"><key t="0"/><key t="1" move_x="10"/></a>)");
    // Time 2.5 wraps around the length 1 to 0.5, halfway to 10.
    EXPECT_FLOAT_EQ(poseAt(*looping, 2.5f).x, 5.0f);
}

TEST(AffineAnimation, ARateTakesThePoseOnlyAtItsSteps) {
    // Four poses a second: the pose holds between steps, so a frame between them draws nothing new.
    auto stepped = parse(R"(<a loop="true" rate="4"><key t="0"/><key t="1" move_x="10"/></a>)");
    EXPECT_FLOAT_EQ(stepped->rate(), 4.0f);
    // At rate 4 a step lasts 0.25 s. Time 0.49 falls back to the step at 0.25 and gives 2.5; time
    // 1.3 wraps to 0.3 and also falls back to 0.25. Only the first element spells out std::pair,
    // and the list's type is deduced from it.
    for (auto [time, x] :
         {std::pair{0.0f, 0.0f}, {0.2f, 0.0f}, {0.25f, 2.5f}, {0.49f, 2.5f}, {0.5f, 5.0f}, {1.3f, 2.5f}}) {
        EXPECT_FLOAT_EQ(poseAt(*stepped, time).x, x) << time;
    }
    EXPECT_FLOAT_EQ(parse(R"(<a rate="-3"><key t="0"/></a>)")->rate(), 0.0f) << "no rate: every frame";
}

TEST(AffineAnimation, RotatesAndScalesAboutThePivot) {
    // Both keys hold the same pose, so the time passed to apply() does not affect the result.
    auto animation = parse(R"(<a><key t="0" angle="90" scale="2"/><key t="1" angle="90" scale="2"/></a>)");
    animation->setPivot(KSMakePoint(10, 10));
    // (10, 10) is the pivot: it stays; (11, 10) is scaled to 2 away and turned a quarter.
    KSPoint pivot_pose;
    {
        // poseAt() reads the origin only, so this test sets up its own renderer to read two points
        // under one applied pose.
        RenderFixture f(KSMakeSize(100, 100), 100, 100);
        f.render->begin();
        animation->apply(*f.render, 0.5f);
        pivot_pose = f.render->translatePoint(KSMakePoint(10, 10));
        KSPoint moved = f.render->translatePoint(KSMakePoint(11, 10));
        EXPECT_NEAR(moved.x, 10.0f, 1e-4f);
        // The offset (1, 0) from the pivot becomes (2, 0) when scaled and (0, 2) when turned, so a
        // positive angle turns the x axis towards positive y.
        EXPECT_NEAR(moved.y, 12.0f, 1e-4f);
        f.render->end();
    }
    EXPECT_NEAR(pivot_pose.x, 10.0f, 1e-4f);
    EXPECT_NEAR(pivot_pose.y, 10.0f, 1e-4f);
}

TEST(AffineAnimation, KeysScaleTheTwoAxesApartAboutAPivotOffTheDiagonal) {
    // The ball animations squash one axis while they stretch the other.
    auto animation =
        parse(R"(<a><key t="0" scale_x="2" scale_y="3"/><key t="1" scale_x="4" scale_y="1"/></a>)");
    // The pivot's coordinates differ, so swapping x and y anywhere in the pivot arithmetic would
    // shift the results.
    animation->setPivot(KSMakePoint(10, 20));
    // Each expected point is pivot + (in - pivot) * scale, per axis. For (8, 20) at 0.5 the x
    // scale is 3, so the offset -2 becomes -6 and x ends at 4.
    struct Case {
        float time;
        KSPoint in, out;
    } cases[] = {
        {0.0f, {10, 20}, {10, 20}}, // the pivot stays
        {0.0f, {11, 21}, {12, 23}}, // one step right and down: 2 right, 3 down
        {0.5f, {11, 21}, {13, 22}}, // halfway: 3 and 2
        {1.0f, {11, 21}, {14, 21}}, // 4 and 1
        {0.5f, {10, 25}, {10, 30}}, // straight below the pivot: only y scales
        {0.5f, {8, 20}, {4, 20}},   // straight left of it: only x scales
    };
    for (const Case& c : cases) {
        // A new renderer for each case keeps the transform of one case out of the next.
        RenderFixture f(KSMakeSize(100, 100), 100, 100);
        f.render->begin();
        animation->apply(*f.render, c.time);
        const KSPoint p = f.render->translatePoint(c.in);
        f.render->end();
        EXPECT_NEAR(p.x, c.out.x, 1e-4f) << c.time << " " << KSDescription(c.in);
        EXPECT_NEAR(p.y, c.out.y, 1e-4f) << c.time << " " << KSDescription(c.in);
    }
}

TEST(AffineAnimation, ColourFactorBlendsBetweenKeysAndMultipliesTheColourInForce) {
    // The XML writes colours as red, green, blue, alpha, while the packed values below have alpha
    // in the top byte: "0000ff80" is blue with alpha 0x80.
    auto animation = parse(R"(<a><key t="0" color="ff0000ff"/><key t="1" color="0000ff80"/></a>)");
    struct Case {
        float time;
        std::uint32_t before;
        int alpha, red, green, blue;
    } cases[] = {
        {0.0f, 0xFFFFFFFFu, 0xFF, 0xFF, 0, 0},
        {0.5f, 0xFFFFFFFFu, 0xBF, 0x80, 0, 0x80}, // each channel halfway
        {1.0f, 0xFFFFFFFFu, 0x80, 0, 0, 0xFF},
        {4.0f, 0xFFFFFFFFu, 0x80, 0, 0, 0xFF}, // held after the end
        {0.0f, 0x80FF8040u, 0x80, 0xFF, 0, 0}, // a factor: multiplied into the colour in force
        {1.0f, 0xFF408080u, 0x80, 0, 0, 0x80},
    };
    for (const Case& c : cases) {
        RenderFixture f(KSMakeSize(100, 100), 100, 100);
        f.render->begin();
        // The colour must be set before apply(), because the animation multiplies its factor into
        // whatever colour it finds. In the last case blue is 0x80 times a full factor, so 0x80,
        // while red is 0x40 times 0, so 0.
        f.render->setColor(Color{c.before});
        animation->apply(*f.render, c.time);
        const Color got = f.render->color();
        f.render->end();
        const std::string name = std::to_string(c.time) + " over " + std::to_string(c.before);
        // A tolerance of 1 allows for either rounding of a half, such as 127.5 for red at the
        // midpoint.
        EXPECT_NEAR(KSColorAlpha(got), c.alpha, 1) << name;
        EXPECT_NEAR(KSColorRed(got), c.red, 1) << name;
        EXPECT_NEAR(KSColorGreen(got), c.green, 1) << name;
        EXPECT_NEAR(KSColorBlue(got), c.blue, 1) << name;
    }
}

TEST(AffineAnimation, KeysAndTheirAttributes) {
    auto animation =
        parse(R"(<a><key t="0.5" scale="2" scale_y="3" color="ff000080" move_y="-4"/><other/></a>)");
    // An element other than key adds no key. The assertion stops the test before keys()[0] could
    // index an empty list.
    ASSERT_EQ(animation->keys().size(), 1u);
    const AffineAnimationKey& key = *animation->keys()[0];
    // scale sets both axes and scale_y then replaces the y part, which gives (2, 3).
    EXPECT_EQ(key.scale(), KSMakePoint(2, 3));
    EXPECT_EQ(key.color().rep, 0x80FF0000u);
    EXPECT_EQ(key.move(), KSMakePoint(0, -4));
    EXPECT_EQ(poseAt(*animation, 0.5f), KSZeroPoint); // fewer than two keys apply nothing
}

TEST(AffineAnimation, KeysOutOfOrderMatchNothingBetweenThem) {
    // A pose needs a key and a later one around the time. Here the keys run from 1 down to 0, so
    // no neighbours enclose 0.5 and the origin stays where it is.
    auto animation = parse(R"(<a><key t="1" move_x="10"/><key t="0"/></a>)");
    EXPECT_EQ(poseAt(*animation, 0.5f), KSZeroPoint);
    EXPECT_EQ(poseAt(*animation, 3.0f), KSZeroPoint); // held at its length 1: still no pair
    auto looping_empty = parse(R"(<a loop="true"><key t="0" move_x="3"/><key t="0" move_x="7"/></a>)");
    // Only finiteness is checked, since a remainder by a length of 0 would give NaN; which of the
    // two moves applies is left open.
    EXPECT_TRUE(std::isfinite(poseAt(*looping_empty, 5.0f).x)); // length 0 loops without dividing by zero
}

using AffineAnimationCache = SceneFixture;

TEST_F(AffineAnimationCache, OneFileOneAnimationSharedPivot) {
    write("pulse.anim.xml", R"(<a><key t="0"/><key t="1" scale="2"/></a>)");
    auto scene = sceneFrom(R"(<scene>
        <container name="small" x="0" y="0" w="10" h="10" affine_animation="pulse.anim.xml"/>
        <container name="big" x="100" y="100" w="50" h="50" affine_animation="pulse.anim.xml"/>
      </scene>)");
    ASSERT_NE(scene->getChildByName("small"), nullptr);
    ASSERT_NE(scene->getChildByName("big"), nullptr);
    AffineAnimation* a = scene->getChildByName("small")->animation();
    AffineAnimation* b = scene->getChildByName("big")->animation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The centre of "small" would be (5, 5), but "big" is loaded later and its centre, 100 + 50 /
    // 2 = 125, replaces it in the shared animation.
    EXPECT_EQ(a->pivot(), KSMakePoint(125, 125)); // set by the object that received it last
    AffineAnimation* missing = AffineAnimation::affineAnimationFromFile("no/such.anim.xml").get();
    // A file that cannot be found yields an animation without keys, not null.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->keys().empty());
}

TEST_F(AffineAnimationCache, PivotOfAWideObjectOffTheDiagonalIsItsCentre) {
    // 60 × 30 at (100, 20): its centre (130, 35) stays while it doubles, so it covers 70 … 190 × 5 … 65.
    write("double.anim.xml", R"(<a><key t="0" scale="2"/><key t="1" scale="2"/></a>)");
    // The window must be open before drawing, because the pixels are read back from the Director's
    // device.
    Director::openOffscreenWindow(KSMakeSize(1024, 768));
    auto scene = sceneFrom(R"(<scene>
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <container name="wide" x="100" y="20" w="60" h="30" affine_animation="double.anim.xml">
          <image x="0" y="0" w="60" h="30" color="ff0000"/>
        </container>
      </scene>)");
    DisplayObject* wide = scene->getChildByName("wide");
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(wide->animation(), nullptr);
    EXPECT_EQ(wide->animation()->pivot(), KSMakePoint(130, 35));
    Director::render()->begin();
    scene->frame(0.0f);
    Director::render()->end();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(Director::device()->readFrame(pixels, width, height));
    // Pixels are stored row by row. The probes lie two or three pixels inside or outside the edges
    // of the doubled rectangle: x = 72 is inside the left edge at 70 and x = 67 is outside it.
    const auto red = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y * width + x)] == 0xFFFF0000u;
    };
    EXPECT_TRUE(red(72, 7));
    EXPECT_TRUE(red(188, 63));
    EXPECT_TRUE(red(130, 35));
    EXPECT_FALSE(red(67, 35));
    EXPECT_FALSE(red(193, 35));
    EXPECT_FALSE(red(130, 2));
    EXPECT_FALSE(red(130, 68));
}
