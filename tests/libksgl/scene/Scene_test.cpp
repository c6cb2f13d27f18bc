/*
 * Builds small scenes from inline XML, drives them with mouse calls and frame steps, and checks
 * popups, name lookup, pointer routing and tooltips. Operations named in attributes such as
 * on_click end up in the scene's calls list, so an empty list means that no handler ran. Popup
 * files have to be written before showPopup names them. Positions that depend on a transition are
 * read after enough frames have passed to finish it.
 */
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include "scene/SceneState.h"
#include "support/SceneFixture.h"

using SceneTest = SceneFixture;

namespace {
// The box rests at (100, 100), slides in from 300 above and leaves 800 downwards. A click starts
// "closing", and the end of that state calls removePopup, so the popup goes away after the slide
// and not at the click. This is a printf format: a literal percent sign added here must be
// doubled.
const char* kPopup = R"(<popup x="0" y="0" w="1024" h="768">
    <container name="%s" x="100" y="100" w="200" h="100" on_click="closePopup">
      <state name="initial" x="100" y="-200" w="200" h="100"/>
      <state name="closing" x="100" y="900" w="200" h="100" on_end="removePopup"/>
      <transition from="initial" to="default" time="0.2"/>
      <transition from="default" to="closing" time="0.2"/>
    </container>
  </popup>)";

// snprintf cuts the text at 2047 characters. The template is far shorter, but a very long name
// would lose the closing tags and leave broken XML.
std::string popupWith(const std::string& name) {
    char text[2048];
    std::snprintf(text, sizeof text, kPopup, name.c_str());
    return text;
}
} // namespace

TEST_F(SceneTest, PopupsAreQueuedAndShownInCallOrder) {
    write("p1.xml", popupWith("box1"));
    write("p2.xml", popupWith("box2"));
    write("p3.xml", popupWith("box3"));
    auto scene = sceneFrom("<scene/>");
    // The first popup is shown at once and never enters the queue, which is why two names are
    // expected there and not three.
    EXPECT_TRUE(scene->showPopup("p1.xml"));
    EXPECT_TRUE(scene->showPopup("p2.xml"));
    EXPECT_TRUE(scene->showPopup("p3.xml"));
    EXPECT_FALSE(scene->showPopup("missing.xml")); // refused, not queued
    EXPECT_EQ(scene->currentPopupFile(), "p1.xml");
    EXPECT_EQ(scene->popupQueue(), (std::deque<std::string>{"p2.xml", "p3.xml"}));
    // The popup starts in its "initial" state and slides to "default".
    ASSERT_NE(scene->getChildByName("box1"), nullptr);
    // Read before any frame has run, so showing the popup must itself apply the "initial"
    // rectangle.
    EXPECT_EQ(scene->getChildByName("box1")->rect().origin, KSMakePoint(100, -200));
    // Twenty frames of 1/60 s are about 0.33 s, enough for the 0.2 s slide.
    frames(*scene, 20);
    EXPECT_EQ(scene->getChildByName("box1")->rect().origin, KSMakePoint(100, 100));
    // A direct removePopup skips the "closing" state and brings up the next queued file in the
    // same call.
    scene->removePopup();
    EXPECT_EQ(scene->currentPopupFile(), "p2.xml");
    scene->removePopup();
    EXPECT_EQ(scene->currentPopupFile(), "p3.xml");
    scene->removePopup();
    EXPECT_EQ(scene->currentPopup(), nullptr);
}

TEST_F(SceneTest, PopupsAreModalAndCloseThroughTheirStates) {
    write("p.xml", popupWith("box"));
    auto scene = sceneFrom(R"(<scene><container x="0" y="0" w="1024" h="768" on_click="op1"/></scene>)");
    scene->showPopup("p.xml");
    frames(*scene, 20);
    // The scene's own container covers the whole window, so without the popup this click would
    // record op1.
    scene->mouseMove(KSMakePoint(10, 10)); // over the button below, outside the popup's box
    scene->buttonDown(msLeft, KSMakePoint(10, 10));
    scene->buttonUp(msLeft, KSMakePoint(10, 10));
    EXPECT_TRUE(scene->calls.empty());
    scene->mouseMove(KSMakePoint(150, 150)); // the popup's box closes it
    scene->buttonDown(msLeft, KSMakePoint(150, 150));
    scene->buttonUp(msLeft, KSMakePoint(150, 150));
    ASSERT_NE(scene->getChildByName("box"), nullptr);
    // The state name changes as soon as the click is handled, while the box still has to slide for
    // 0.2 s.
    EXPECT_EQ(scene->getChildByName("box")->stateName(), "closing");
    frames(*scene, 20);
    EXPECT_EQ(scene->currentPopup(), nullptr);
    scene->mouseMove(KSMakePoint(10, 10));
    // No buttonDown precedes this release, yet op1 is recorded: the click is triggered by the
    // release over the object.
    scene->buttonUp(msLeft, KSMakePoint(10, 10));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1"}));
}

TEST_F(SceneTest, NamesAreFoundAnywhereAndTheLaterRegistrationWins) {
    auto scene = sceneFrom(R"(<scene>
        <container><container><container name="score"/></container></container>
        <container name="twice" x="1"/>
        <container name="twice" x="2"/>
      </scene>)");
    ASSERT_NE(scene->getChildByName("score"), nullptr);
    ASSERT_NE(scene->getChildByName("twice"), nullptr);
    EXPECT_FLOAT_EQ(scene->getChildByName("twice")->rect().origin.x, 2.0f);
    // Registered objects stay findable after they leave the tree.
    Ref<DisplayObject> score = scene->getChildByName("score")->self<DisplayObject>();
    // The local Ref keeps the object alive after its parent drops it, so comparing with
    // score.get() below stays valid.
    score->parent()->removeChild(score.get());
    KSDrainReleaseList();
    EXPECT_EQ(scene->getChildByName("score"), score.get());
    scene->hide("twice");
    EXPECT_FALSE(scene->getChildByName("twice")->visible());
    scene->callOperation("show:", HandlerArg{"twice", nullptr});
    EXPECT_TRUE(scene->getChildByName("twice")->visible());
}

TEST_F(SceneTest, MouseFocusCapturesThePointer) {
    auto scene = sceneFrom(R"(<scene>
        <container name="knob" x="0" y="0" w="10" h="10"/>
        <container name="button" x="100" y="0" w="50" h="50" on_enter="op1" on_click="op2"/>
      </scene>)");
    ASSERT_NE(scene->getChildByName("knob"), nullptr);
    // The point (120, 20) lies outside the knob and inside the button, which spans 100 to 150, so
    // focus alone decides who gets the events.
    scene->setMouseFocus(scene->getChildByName("knob")->self<DisplayObject>());
    scene->mouseMove(KSMakePoint(120, 20));
    scene->buttonUp(msLeft, KSMakePoint(120, 20));
    EXPECT_TRUE(scene->calls.empty()); // the button neither lights up nor clicks
    scene->setMouseFocus(nullptr);
    // The same point is sent again: with the focus released, the button now counts as newly
    // entered.
    scene->mouseMove(KSMakePoint(120, 20));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1"}));
}

TEST_F(SceneTest, ASwitchThatMovesAnObjectUnderThePointerEntersIt) {
    auto scene = sceneFrom(R"(<scene>
        <container name="button" x="500" y="500" w="50" h="50" on_enter="op1">
          <state name="here" x="0" y="0" w="50" h="50"/>
        </container>
      </scene>)");
    Director::handleEvent([] {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        return e;
    }()); // the pointer rests at (0, 0)
    EXPECT_TRUE(scene->calls.empty());
    ASSERT_NE(scene->getChildByName("button"), nullptr);
    // Time 0 switches at once, and neither a frame nor a mouse event follows. The enter must
    // therefore come from the switch itself.
    scene->getChildByName("button")->setState("here", 0.0f);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1"}));
}

TEST_F(SceneTest, ResetRemovesThePopupButKeepsTheQueue) {
    write("p1.xml", popupWith("box1"));
    write("p2.xml", popupWith("box2"));
    auto scene = sceneFrom("<scene/>");
    scene->showPopup("p1.xml");
    scene->showPopup("p2.xml");
    scene->setCurrentTooltip(DisplayObject::make());
    // Unlike removePopup, reset does not bring up the next popup: p2.xml is still waiting
    // afterwards.
    scene->reset();
    EXPECT_EQ(scene->currentPopup(), nullptr);
    EXPECT_EQ(scene->currentTooltip(), nullptr);
    EXPECT_EQ(scene->popupQueue().size(), 1u);
}

TEST_F(SceneTest, TooltipFollowsThePointer) {
    auto scene = sceneFrom(R"(<scene>
        <container x="0" y="0" w="100" h="100"><tooltip w="40" h="20"/></container>
      </scene>)");
    // The pointer moves as the director moves it on a motion event: the shared pointer, then the scene.
    const auto pointTo = [&](KSPoint p) {
        SceneState::current().pointer = p;
        scene->mouseMove(p);
    };
    pointTo(KSMakePoint(50, 50));
    ASSERT_NE(scene->currentTooltip(), nullptr);
    // The position is checked after a frame because mouseMove picks the tooltip and the frame step
    // places it at the shared pointer.
    scene->frame(0.01f);
    EXPECT_EQ(scene->currentTooltip()->rect().origin, KSMakePoint(50, 50));
    pointTo(KSMakePoint(70, 35)); // still over its owner: the same tooltip moves along
    ASSERT_NE(scene->currentTooltip(), nullptr);
    scene->frame(0.01f);
    EXPECT_EQ(scene->currentTooltip()->rect().origin, KSMakePoint(70, 35));
    // Leaving the 100 × 100 owner clears the tooltip within mouseMove, with no frame needed.
    pointTo(KSMakePoint(500, 500));
    EXPECT_EQ(scene->currentTooltip(), nullptr);
}
