#include "effects/Fly.h"

#include <gtest/gtest.h>

#include "support/EffectsFixture.h"

namespace {
class FlyTest : public EffectsFixture {
protected:
    Fly* fly(Scene& scene) { return dynamic_cast<Fly*>(scene.getChildByName("fly")); }
};
} // namespace

TEST_F(FlyTest, FlightTimeFromSpeedOrGiven) {
    struct Case {
        const char* attributes;
        float time;
    } cases[] = {{R"(speed="100")", 3.0f},
                 {R"(speed="100" fly_time="2")", 2.0f},
                 {R"(speed="30" fly_time="0")", 10.0f}};
    for (const Case& c : cases) {
        auto scene = sceneFrom(std::string(R"(<scene><container x="100" y="100">
            <fly name="fly" to_x="400" to_y="100" )") +
                               c.attributes + R"(><container/></fly>
          </container></scene>)");
        Fly* f = fly(*scene);
        scene->frame(0.0f);
        EXPECT_FLOAT_EQ(f->flyTime(), c.time) << c.attributes;
        EXPECT_EQ(f->source(), KSMakePoint(100, 100));
    }
}

// The arc bulges by disp × length at the midpoint, to the right of the flight as seen on screen.
TEST_F(FlyTest, ArcIsWidestAtItsMidpoint) {
    auto scene = sceneFrom(R"(<scene>
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <fly name="fly" x="100" y="300" to_x="500" to_y="300" fly_time="2" disp="0.25">
          <image x="-2" y="-2" w="4" h="4" color="ff0000"/>
        </fly>
      </scene>)");
    Fly* f = fly(*scene);
    drawFrame(*scene, 0.5f);
    EXPECT_NEAR(f->positionAt(1.0f).x, 300.0f, 1e-3);
    EXPECT_NEAR(f->positionAt(1.0f).y, 400.0f, 1e-3) << "100 pixels to the side of a 400-pixel flight";
    EXPECT_NEAR(f->positionAt(0.5f).y, 300.0f + 100.0f * std::sqrt(0.5f), 1e-3);
    EXPECT_EQ(f->positionAt(0.0f), KSMakePoint(100, 300));
    drawFrame(*scene, 0.5f);
    EXPECT_EQ(pixel(100, 300), 0xFF000000u);
    drawFrame(*scene, 0.5f); // drawn at the position of the time before this frame: 1 s
    EXPECT_EQ(pixel(300, 400), 0xFFFF0000u) << "the children are drawn at the flight's point";
    EXPECT_EQ(pixel(300, 300), 0xFF000000u);

    // A negative bulge goes the other way.
    f->setDisp(-0.25f);
    EXPECT_NEAR(f->positionAt(1.0f).y, 200.0f, 1e-3);
}

// The flight is in screen coordinates: it starts where the container stands and ends at the target,
// whatever the parents' places.
TEST_F(FlyTest, StartsWhereItStandsAndEndsOnTheTarget) {
    auto scene = sceneFrom(R"(<scene>
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <container x="200" y="100">
          <fly name="fly" x="50" y="20" to_x="600" to_y="500" fly_time="1">
            <image x="0" y="0" w="4" h="4" color="00ff00"/>
          </fly>
        </container>
      </scene>)");
    drawFrame(*scene, 0.25f);
    EXPECT_EQ(fly(*scene)->source(), KSMakePoint(250, 120));
    EXPECT_EQ(pixel(251, 121), 0xFF00FF00u) << "the first frame draws at the start";
    drawFrame(*scene, 0.25f);
    EXPECT_EQ(pixel(251 + 87, 121 + 95), 0xFF00FF00u) << "a quarter of the way";
}

TEST_F(FlyTest, RemovesItselfWhenTimeIsUp) {
    auto scene =
        sceneFrom(R"(<scene><fly name="fly" to_x="100" to_y="0" speed="100"><container/></fly></scene>)");
    Ref<Fly> f = fly(*scene)->self<Fly>();
    for (int i = 0; i < 7; ++i) {
        scene->frame(0.125f);
    }
    EXPECT_EQ(f->parent(), scene.get());
    EXPECT_TRUE(f->hasChildren());
    scene->frame(0.125f);
    EXPECT_EQ(f->parent(), nullptr) << "gone at the end of the frame that used up its time";
    EXPECT_FALSE(f->hasChildren());
    EXPECT_FALSE(f->enabled());

    // Without autoremove it stays, emptied and switched off.
    auto kept = sceneFrom(
        R"(<scene><fly name="fly" to_x="10" to_y="0" fly_time="0.1" autoremove="false"><container/></fly></scene>)");
    kept->frame(0.2f);
    EXPECT_EQ(fly(*kept)->parent(), kept.get());
    EXPECT_FALSE(fly(*kept)->hasChildren());
}

// Neither a time nor a speed: the flight cannot take any time, so it ends at once, on the target.
TEST_F(FlyTest, WithoutTimeOrSpeedArrivesAtOnce) {
    for (const char* attributes : {R"(to_x="300" to_y="0")", R"(to_x="0" to_y="0" speed="50")"}) {
        auto scene =
            sceneFrom(std::string(R"(<scene><fly name="fly" )") + attributes + "><container/></fly></scene>");
        Ref<Fly> f = fly(*scene)->self<Fly>();
        scene->frame(1.0f / 60.0f);
        EXPECT_EQ(f->positionAt(0.0f), f->destination()) << attributes;
        EXPECT_EQ(f->parent(), nullptr) << attributes;
    }
}
