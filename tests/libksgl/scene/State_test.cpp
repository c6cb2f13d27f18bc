/*
 * Checks how an object moves between the named states of its XML, at once or over time, and how
 * the switch reaches its children. A call to setState with time 0 applies the state immediately.
 * Otherwise it sets up actions that later frames advance, so those tests step the scene before
 * reading positions. The time comes from the call, else from a matching transition, else it is 0.5
 * s.
 */
#include "scene/State.h"

#include <gtest/gtest.h>

#include "support/SceneFixture.h"

using StateTest = SceneFixture;

namespace {
// "pressed" leaves out w and h on purpose, which shows how instant and timed switches treat the
// size differently. The child has its own "pressed" state, so a switch of the panel can be seen
// passing down.
const char* kPanel = R"(<scene>
    <container name="panel" x="0" y="0" w="100" h="50">
      <container name="child" x="5" y="5" w="10" h="10">
        <state name="pressed" x="50" y="5" w="10" h="10"/>
      </container>
      <state name="pressed" x="200" y="100" color="ffffff00" on_end="op1"/>
      <state name="away" x="300" y="0" visible="false"/>
      <transition from="default" to="pressed" time="0.1"/>
    </container>
  </scene>)";
} // namespace

TEST_F(StateTest, InstantSwitchTakesTheWholeStateIncludingItsZeroSize) {
    auto scene = sceneFrom(kPanel);
    DisplayObject* panel = scene->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    panel->setState("pressed", 0.0f);
    EXPECT_EQ(panel->rect(), KSMakeRect(200, 100, 0, 0)); // no w and h in the state: 0 × 0
    // The XML colour is written red, green, blue, alpha, while rep keeps alpha in the top byte:
    // ffffff00 becomes 0x00FFFFFF.
    EXPECT_EQ(panel->color().rep, 0x00FFFFFFu);
    EXPECT_TRUE(scene->calls.empty()); // no end operation for an instant switch
    ASSERT_NE(scene->getChildByName("child"), nullptr);
    EXPECT_EQ(scene->getChildByName("child")->rect().origin, KSMakePoint(50, 5));
}

TEST_F(StateTest, TimedSwitchMovesAndFadesButKeepsTheSizeAndEndsOnce) {
    auto scene = sceneFrom(kPanel);
    DisplayObject* panel = scene->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    DisplayObject* child = scene->getChildByName("child");
    ASSERT_NE(child, nullptr);
    panel->setState("pressed"); // the transition default → pressed takes 0.1 s, passed on to the children
    EXPECT_EQ(panel->stateName(), "pressed");
    scene->frame(0.0f); // starts the actions
    // Half of the 0.1 s: the panel is halfway to (200, 100), alpha 255 has dropped to 127, and the
    // child's x is 5 + 45 / 2 = 27.5.
    scene->frame(0.05f);
    EXPECT_EQ(panel->rect(), KSMakeRect(100, 50, 100, 50));
    EXPECT_EQ(KSColorAlpha(panel->color()), 127);
    EXPECT_EQ(child->rect().origin, KSMakePoint(27.5f, 5));
    // Ten more frames run well past the end, so a repeated end operation would show up as a second
    // op1.
    frames(*scene, 10);
    EXPECT_EQ(panel->rect(), KSMakeRect(200, 100, 100, 50));
    EXPECT_EQ(child->rect().origin, KSMakePoint(50, 5));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1"}));
}

TEST_F(StateTest, WithoutATransitionEveryObjectUsesItsOwnTime) {
    auto scene = sceneFrom(R"(<scene>
        <container name="panel" x="0" y="0">
          <container name="fast" x="0" y="0">
            <state name="go" x="100" y="0"/>
            <transition from="default" to="go" time="0.1"/>
          </container>
          <container name="slow" x="0" y="0">
            <state name="go" x="100" y="0"/>
          </container>
          <state name="go" x="0" y="0"/>
        </container>
      </scene>)");
    ASSERT_NE(scene->getChildByName("panel"), nullptr);
    scene->getChildByName("panel")->setState("go"); // no panel transition: 0.5 s, children look up their own
    scene->frame(0.0f);
    // After 0.1 s "fast" has arrived, while "slow" has covered a fifth of its 0.5 s: 100 × 0.1 /
    // 0.5 = 20. The tolerance absorbs rounding in the summed frame times.
    frames(*scene, 6); // 0.1 s
    ASSERT_NE(scene->getChildByName("fast"), nullptr);
    EXPECT_NEAR(scene->getChildByName("fast")->rect().origin.x, 100.0f, 0.01f);
    ASSERT_NE(scene->getChildByName("slow"), nullptr);
    EXPECT_NEAR(scene->getChildByName("slow")->rect().origin.x, 20.0f, 0.01f);
}

TEST_F(StateTest, StateStopKeepsTheSwitchFromTheChildren) {
    auto scene = sceneFrom(R"(<scene>
        <container name="panel" state_stop="true">
          <container name="child"><state name="go" x="9"/></container>
          <state name="go" x="4"/>
        </container>
      </scene>)");
    ASSERT_NE(scene->getChildByName("panel"), nullptr);
    // The child has a "go" state of its own, so its unchanged x and state name come from
    // state_stop and not from a missing state.
    scene->getChildByName("panel")->setState("go", 0.0f);
    EXPECT_FLOAT_EQ(scene->getChildByName("panel")->rect().origin.x, 4.0f);
    ASSERT_NE(scene->getChildByName("child"), nullptr);
    EXPECT_FLOAT_EQ(scene->getChildByName("child")->rect().origin.x, 0.0f);
    EXPECT_EQ(scene->getChildByName("child")->stateName(), "default");
}

TEST_F(StateTest, HiddenStateFadesVisiblyThenHides) {
    auto scene = sceneFrom(kPanel);
    DisplayObject* panel = scene->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    panel->setState("away", 0.2f);
    scene->frame(0.0f);
    // Halfway through the 0.2 s the panel must still be visible, or the fade could not be seen.
    // The visible="false" of the state takes effect at the end.
    scene->frame(0.1f);
    EXPECT_TRUE(panel->visible());
    frames(*scene, 12);
    EXPECT_FALSE(panel->visible());
}

TEST_F(StateTest, PivotOffsetsTheTimedSwitchAndASecondSwitchReplacesTheFirst) {
    auto scene = sceneFrom(kPanel);
    DisplayObject* panel = scene->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    panel->setPivot(KSMakePoint(10, 10));
    panel->setState("away", 0.3f);
    panel->setState("pressed", 0.3f); // in the same frame: only this one runs
    // Thirty frames are 0.5 s, past the 0.3 s switch. The pivot is subtracted from the target:
    // (200, 100) − (10, 10) = (190, 90). Had "away" won, x would be 290.
    frames(*scene, 30);
    EXPECT_EQ(panel->rect().origin, KSMakePoint(190, 90));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1"}));
}
