/*
 * Checks the behaviour of the object tree: pointer events, per-frame updates, parent links, and
 * the values children take from their parents. Scenes come from inline XML or are built by hand,
 * then driven through mouseMove(), buttonDown(), buttonUp() and frame(). Handlers named in XML
 * leave their operations in scene->calls, in the order they ran, so the tests compare whole
 * sequences. Pointer tests move the pointer first and press or release afterwards, and they clear
 * the list between phases so that each comparison covers one step.
 */
#include "scene/DisplayObject.h"

#include <gtest/gtest.h>

#include "scene/Action.h"
#include "support/SceneFixture.h"

namespace {
// Records enter and leave events into a shared list.
class Tracker : public DisplayObject {
public:
    // The event is logged before the base class handles it, so the entry precedes anything the
    // base handler sets off.
    void mouseEnter() override {
        log->push_back("enter " + name());
        DisplayObject::mouseEnter();
    }
    void mouseLeave() override {
        log->push_back("leave " + name());
        DisplayObject::mouseLeave();
    }
    // Not owned. It must be set before the first hover event, since both handlers use it
    // unchecked, and the list must live as long as events can arrive.
    std::vector<std::string>* log = nullptr;
};

// Fills in the name and the list before the object joins a scene, so no event can find the log
// pointer null.
Ref<Tracker> tracker(std::vector<std::string>& log, const char* name, KSRect rect) {
    auto t = DisplayObject::makeWithRect<Tracker>(rect);
    t->setName(name);
    t->log = &log;
    return t;
}
} // namespace

using DisplayObjectTest = SceneFixture;

TEST_F(DisplayObjectTest, HoverChainEntersAndLeavesInnermostFirst) {
    auto scene = sceneFrom(R"(<scene>
        <container x="100" y="100" w="200" h="200" on_enter="arg:enter outer" on_leave="arg:leave outer">
          <container x="10" y="10" w="50" h="50" on_enter="arg:enter inner" on_leave="arg:leave inner"/>
        </container>
        <container x="400" y="100" w="100" h="100" on_enter="arg:enter other" on_leave="arg:leave other"/>
      </scene>)");
    // The inner container covers 110 to 160 on both axes in scene coordinates, so the point lies
    // in both. Entering runs from the outside in.
    scene->mouseMove(KSMakePoint(120, 120)); // over inner (and outer)
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"arg:enter outer", "arg:enter inner"}));
    scene->calls.clear();
    scene->mouseMove(KSMakePoint(450, 150)); // straight onto another top-level object
    // Leaving runs from the inside out, and the whole old chain is left before the new object is
    // entered.
    EXPECT_EQ(scene->calls,
              (std::vector<std::string>{"arg:leave inner", "arg:leave outer", "arg:enter other"}));
    scene->calls.clear();
    scene->mouseMove(KSMakePoint(900, 700));
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"arg:leave other"}));
    // With nothing under the pointer, the old chain is still left and no hover target remains.
    EXPECT_EQ(scene->hoverChild(), nullptr);
}

TEST_F(DisplayObjectTest, TopmostOfOverlappingChildrenIsHovered) {
    std::vector<std::string> log;
    auto scene = DisplayObject::make<Scene>();
    scene->addChild(tracker(log, "below", KSMakeRect(0, 0, 100, 100)));
    scene->addChild(tracker(log, "above", KSMakeRect(50, 50, 100, 100)));
    auto hidden = tracker(log, "hidden", KSMakeRect(50, 50, 100, 100));
    // The hidden and disabled objects are added later and so lie above "above" at the same place.
    // The search has to pass over them instead of stopping at the topmost rectangle.
    hidden->setVisible(false);
    scene->addChild(hidden);
    auto disabled = tracker(log, "disabled", KSMakeRect(50, 50, 100, 100));
    disabled->setEnabled(false);
    scene->addChild(disabled);
    // (75, 75) lies in all four rectangles, so only order, visibility and the enabled flag decide.
    scene->mouseMove(KSMakePoint(75, 75));
    ASSERT_NE(scene->hoverChild(), nullptr);
    EXPECT_EQ(scene->hoverChild()->name(), "above");
}

TEST_F(DisplayObjectTest, ReleaseClicksWhateverIsUnderThePointerThen) {
    auto scene = sceneFrom(R"(<scene>
        <container name="a" x="0" y="0" w="100" h="100" on_mouse_down="op1" on_click="op2"/>
        <container name="b" x="200" y="0" w="100" h="100" on_mouse_down="op3" on_click="op4"/>
      </scene>)");
    scene->mouseMove(KSMakePoint(50, 50));
    scene->buttonDown(msLeft, KSMakePoint(50, 50));
    scene->mouseMove(KSMakePoint(250, 50));
    scene->buttonUp(msLeft, KSMakePoint(250, 50));
    // The press runs op1 on "a" and the release runs op4 on "b". A click needs no earlier press on
    // the same object, and "a" gets no click although it was pressed.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1", "op4"}));
    scene->calls.clear();
    // Keys and mouse buttons share buttonUp(), so the code passed in decides whether a click
    // follows.
    scene->buttonUp(kbA, KSMakePoint(250, 50)); // keys do not click
    EXPECT_TRUE(scene->calls.empty());
}

TEST_F(DisplayObjectTest, NestedHandlersRunInnermostFirstUpToTheScene) {
    auto scene = sceneFrom(R"(<scene>
        <container x="0" y="0" w="300" h="300" on_click="op2">
          <container x="10" y="10" w="50" h="50" on_click="arg:12:ignored" on_mouse_up="op1"/>
        </container>
      </scene>)");
    scene->mouseMove(KSMakePoint(20, 20));
    scene->buttonDown(msLeft, KSMakePoint(20, 20));
    scene->buttonUp(msLeft, KSMakePoint(20, 20));
    // The inner object's mouse-up handler runs before its click handler, and the click then goes
    // on to the outer container. The recorded operation ends before the second colon, so
    // ":ignored" does not appear.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1", "arg:12", "op2"}));
}

TEST_F(DisplayObjectTest, AutoremoveAndTheActionsOfHiddenChildren) {
    auto scene = DisplayObject::make<Scene>();
    auto gone = DisplayObject::make();
    // The local reference keeps the object alive after its removal, so its parent can still be
    // read.
    gone->setAutoremove(true);
    gone->setEnabled(false);
    scene->addChild(gone);
    auto busy = DisplayObject::make();
    busy->setVisible(false);
    busy->addAction(MoveToAction::initWithDestination(KSMakePoint(60, 0), 0.1f));
    scene->addChild(busy);
    scene->frame(0.05f);
    EXPECT_EQ(gone->parent(), nullptr); // removed at the end of its first frame
    EXPECT_EQ(scene->children().size(), 1u);
    // Half of the 0.1 s move has passed, so x is half of 60.
    EXPECT_FLOAT_EQ(busy->rect().origin.x, 30.0f); // hidden, but advanced while it has an action
    scene->frame(0.05f);
    EXPECT_FLOAT_EQ(busy->rect().origin.x, 60.0f);
    EXPECT_FALSE(busy->hasAction());
    EXPECT_FLOAT_EQ(busy->time(), 0.1f); // advanced only while busy
    scene->frame(0.05f);
    // Once its action has finished, the hidden object is no longer advanced, and its time stays at
    // 0.1 through a further frame.
    EXPECT_FLOAT_EQ(busy->time(), 0.1f);
}

TEST_F(DisplayObjectTest, AStartedEffectLeavesOnceItsPiecesAreDone) {
    // The animation lasts 0.5 s. The container that plays it has autoremove set, so it leaves the
    // effect when the animation is over, and the emptied effect can then leave the scene.
    write("spark.anim.xml", R"(<anim><key t="0"/><key t="0.5" move_x="10"/></anim>)");
    write("effects/spark.xml", R"(<effect>
        <container name="spark" w="4" h="4" autoremove="true" affine_animation="spark.anim.xml"/>
      </effect>)");
    auto scene = sceneFrom("<scene/>");
    EXPECT_EQ(scene->startEffect("effects/missing.xml", KSMakePoint(0, 0)), nullptr);
    EXPECT_TRUE(scene->children().empty()) << "a missing effect file adds nothing";
    DisplayObject* started = scene->startEffect("effects/spark.xml", KSMakePoint(50, 60));
    ASSERT_NE(started, nullptr);
    // startEffect() returns a plain pointer. Holding a reference here keeps the effect valid for
    // the checks that follow its removal from the scene.
    const Ref<DisplayObject> effect = started->self<DisplayObject>();
    EXPECT_EQ(effect->rect().origin, KSMakePoint(50, 60));
    EXPECT_FALSE(effect->enabled()) << "an effect never takes the pointer";
    ASSERT_EQ(effect->children().size(), 1u);
    frames(*scene, 29); // a little less than the spark's half second
    EXPECT_EQ(effect->parent(), scene.get()) << "stays while its spark plays";
    EXPECT_EQ(effect->children().size(), 1u);
    // Despite its name this counts the extra frames already run, not those remaining. The limit of
    // 10 ends the loop if the effect never goes away.
    int frames_left = 0;
    while (effect->parent() != nullptr && frames_left < 10) {
        frames(*scene, 1);
        ++frames_left;
    }
    EXPECT_EQ(effect->parent(), nullptr) << "gone after its spark";
    EXPECT_TRUE(effect->children().empty());
    EXPECT_LE(frames_left, 4) << "within a few frames of the spark's end";
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(DisplayObjectTest, ActionsThatFinishAtOnceRunBackToBack) {
    auto object = DisplayObject::make();
    object->addAction(MoveToAction::initWithDestination(KSMakePoint(5, 5), 0.0f));
    object->addAction(MoveToAction::initWithDestination(KSMakePoint(9, 9), 0.0f));
    auto later = MoveToAction::initWithDestination(KSMakePoint(20, 0), 0.1f);
    object->addAction(later);
    // Both moves without duration arrive as they start, one after the other, in the first frame; the
    // timed move starts in the same frame, from (9, 9), and runs its first 0.01 s at once.
    object->frame(0.01f);
    // A tenth of the timed move is done: x = 9 + 0.1 * 11 = 10.1 and y = 9 - 0.1 * 9 = 8.1.
    EXPECT_NEAR(object->rect().origin.x, 10.1f, 1e-4f);
    EXPECT_NEAR(object->rect().origin.y, 8.1f, 1e-4f);
    EXPECT_TRUE(object->hasAction());
    object->frame(0.05f);
    // After 0.06 s in total, x = 9 + 0.6 * 11 = 15.6.
    EXPECT_NEAR(object->rect().origin.x, 15.6f, 1e-4f);
    object->frame(0.05f);
    // The total of 0.11 s passes the duration of 0.1 s, and the object stops exactly on the
    // destination without overshooting.
    EXPECT_EQ(object->rect().origin, KSMakePoint(20, 0));
    EXPECT_FALSE(object->hasAction());
}

TEST_F(DisplayObjectTest, TreeOperations) {
    auto scene = DisplayObject::make<Scene>();
    auto a = DisplayObject::make();
    auto b = DisplayObject::make();
    a->setName("a");
    b->setName("tooltip");
    scene->addChild(a);
    a->addChild(b);
    auto tip = DisplayObject::make();
    a->setTooltip(tip);
    EXPECT_EQ(a->getChildByName("tooltip"), tip.get()); // the tooltip wins over a child of that name
    auto c = DisplayObject::make();
    a->addChild(c);
    a->addChild(b); // adding again moves it on top
    EXPECT_EQ(a->children().back().get(), b.get());
    // Adding a child again reorders the list and makes no second entry, so the count stays at two.
    EXPECT_EQ(a->children().size(), 2u);
    scene->addChild(b); // moving to another parent detaches it
    EXPECT_EQ(b->parent(), scene.get());
    // Only "c" is left; an object has one parent at a time.
    EXPECT_EQ(a->children().size(), 1u);
    EXPECT_EQ(scene->getChildByName("a"), a.get()); // names register on attach
}

TEST_F(DisplayObjectTest, AChildThatOutlivesItsParentFindsNoParentOrScene) {
    auto child = DisplayObject::make();
    {
        // The scene and the parent are owned only by this block, while the child is owned outside
        // it and survives them.
        auto scene = DisplayObject::make<Scene>();
        auto parent = DisplayObject::make();
        scene->addChild(parent);
        parent->addChild(child);
        EXPECT_EQ(child->scene(), scene.get());
        // Clearing the list does not reset the child's link, so that link still has to be dropped
        // when the parent itself is destroyed.
        parent->clear(); // children keep their parent link
        KSDrainReleaseList();
    }
    // The last references to the scene and the parent went at the closing brace. Draining the
    // release list again makes sure they are destroyed before the child is asked for them.
    KSDrainReleaseList();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(child->scene(), nullptr);
    // Without a parent to add to it, the position is the child's own origin, which is zero by
    // default.
    EXPECT_EQ(child->absolutePosition(), KSZeroPoint);
}

TEST_F(DisplayObjectTest, SetTimeShowsMinutesAndSeconds) {
    auto object = DisplayObject::make();
    struct Case {
        float seconds;
        // Seconds are rounded up and minutes wrap at 60. So 59.2 becomes 60 and shows 01:00, 3600
        // is sixty minutes and shows 00:00, and 754.5 becomes 755 = 12 * 60 + 35.
        const char* text;
    } cases[] = {{59.2f, "01:00"}, {3600.0f, "00:00"}, {0.0f, "00:00"}, {61.0f, "01:01"}, {754.5f, "12:35"}};
    for (const Case& c : cases) {
        object->setTime(c.seconds);
        ASSERT_NE(object->text(), nullptr);
        EXPECT_EQ(*object->text(), c.text) << c.seconds;
    }
}

TEST_F(DisplayObjectTest, TextAndFontComeFromTheParentWhenNotOwn) {
    auto parent = DisplayObject::make();
    auto child = DisplayObject::make();
    parent->addChild(child);
    EXPECT_EQ(child->text(), nullptr);
    // The text is set after the child was attached and still reaches it, so the parent is asked at
    // the time of the call and nothing is copied on attach.
    parent->setText("hello");
    ASSERT_NE(child->text(), nullptr);
    EXPECT_EQ(*child->text(), "hello");
    child->setText("own");
    EXPECT_EQ(*child->text(), "own");
}

TEST_F(DisplayObjectTest, ChildHitTestNeedsAChildUnderThePoint) {
    auto object = DisplayObject::makeWithRect(KSMakeRect(10, 10, 100, 100));
    object->setChildHitTest(true);
    // The child's rectangle is relative to its parent, so it covers 10 to 30 on both axes in the
    // coordinates used by hitTest().
    object->addChild(DisplayObject::makeWithRect(KSMakeRect(0, 0, 20, 20)));
    EXPECT_TRUE(object->hitTest(KSMakePoint(15, 15)));
    EXPECT_FALSE(object->hitTest(KSMakePoint(80, 80))); // inside, but over no child
    EXPECT_FALSE(object->hitTest(KSMakePoint(5, 5)));
    object->setHitTest(false);
    // Switching the hit test off overrides everything else, even a child under the point.
    EXPECT_FALSE(object->hitTest(KSMakePoint(15, 15)));
}

TEST_F(DisplayObjectTest, GetParentChildWithNameSkipsEveryOtherLevel) {
    auto root = DisplayObject::make();
    auto level1 = DisplayObject::make();
    auto level2 = DisplayObject::make();
    auto level3 = DisplayObject::make();
    auto target_root = DisplayObject::make();
    target_root->setName("target");
    // The target is a direct child of the root, so it is found only by a search that stops at the
    // root's level.
    root->addChild(target_root);
    root->addChild(level1);
    level1->addChild(level2);
    level2->addChild(level3);
    // level3 looks among level2's children (none), then among root's (two levels further up).
    EXPECT_EQ(level3->getParentChildWithName("target"), target_root.get());
    // level2 looks among level1's children, then passes the top.
    EXPECT_EQ(level2->getParentChildWithName("target"), nullptr);
}
