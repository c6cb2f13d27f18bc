/*
 * Runs scenes whose subtree is restarted periodically, and reads the children's clocks and
 * particle counts to see when a restart takes effect. A restart comes before the frame's own time
 * is added, so a child's clock then shows the length of that frame and not zero.
 */
#include "effects/Loop.h"

#include <gtest/gtest.h>

#include "effects/ParticleSystem.h"
#include "support/EffectsFixture.h"

namespace {
class LoopTest : public EffectsFixture {};
} // namespace

TEST_F(LoopTest, LoopRestartsItsSubtreeEveryPeriod) {
    auto scene = sceneFrom(R"(<scene><loop name="loop" period="2">
        <container name="inner"><container name="leaf"/></container>
      </loop></scene>)");
    DisplayObject* leaf = scene->getChildByName("leaf");
    ASSERT_NE(leaf, nullptr);
    leaf->frame(5.0f); // time before the loop's first frame is forgotten
    scene->frame(0.5f);
    EXPECT_FLOAT_EQ(leaf->time(), 0.5f) << "restarted on the first frame";
    // These steps are exact in binary, so the clock reaches 2 without rounding. The frame that
    // reaches the period still shows 2, and the restart comes with the next one.
    scene->frame(1.0f);
    scene->frame(0.5f);
    EXPECT_FLOAT_EQ(leaf->time(), 2.0f);
    scene->frame(0.25f);
    EXPECT_FLOAT_EQ(leaf->time(), 0.25f) << "restarted once the period was reached";
    ASSERT_NE(scene->getChildByName("loop"), nullptr);
    EXPECT_FLOAT_EQ(scene->getChildByName("loop")->time(), 0.25f);

    // Period 0: restarted every frame, the subtree stays at its start.
    auto still = sceneFrom(R"(<scene><loop><container name="leaf"/></loop></scene>)");
    for (int i = 0; i < 5; ++i) {
        still->frame(0.1f);
        ASSERT_NE(still->getChildByName("leaf"), nullptr);
        EXPECT_FLOAT_EQ(still->getChildByName("leaf")->time(), 0.1f);
    }
}

// A burst effect inside a loop shows again every period, from its beginning.
TEST_F(LoopTest, LoopRepeatsABurst) {
    // autoremove is off for both, so the system and its emitter outlive the burst and are still
    // there to be restarted.
    auto scene = sceneFrom(R"(<scene><loop period="1">
        <particle_system name="ps" w="4" h="4" autoremove="false">
          <particle_emitter count="6" once="true" energy="0.5" autoremove="false"/>
        </particle_system>
      </loop></scene>)");
    auto* ps = dynamic_cast<ParticleSystem*>(scene->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    std::vector<std::size_t> counts;
    for (int i = 0; i < 12; ++i) {
        scene->frame(0.25f);
        counts.push_back(ps->particles().size());
    }
    // Four frames of 0.25 make one period. Particles with energy 0.5 show in the frame of the
    // burst and the one after, and are gone for the other two.
    EXPECT_EQ(counts, (std::vector<std::size_t>{6, 6, 0, 0, 6, 6, 0, 0, 6, 6, 0, 0}));
}
