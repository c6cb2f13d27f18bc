/*
 * Checks how scene XML becomes a tree of display objects: attributes, included content, states,
 * tooltips, animations and loading progress. Scenes are written inline, and files they refer to
 * are written first so that the loader can find them. Broken input is expected to leave the rest
 * of the scene usable, which the tests confirm by looking up the surviving objects by name. The
 * progress tests put a recording display into the Director's scene, preset the remembered size of
 * a file, and compare the values sent while it loads.
 */
#include "scene/SceneLoader.h"

#include <gtest/gtest.h>

#include "app/DirectorResources.h"
#include "core/XMLElement.h"
#include "scene/AffineAnimation.h"
#include "scene/State.h"
#include "support/SceneFixture.h"

namespace {
class CountingProgress : public DisplayObject, public KSProgressDisplay {
public:
    // Keeps every value in order, so the tests can check single steps by index.
    void setValue(float value) override { values.push_back(value); }
    std::vector<float> values;
};
} // namespace

using SceneLoaderTest = SceneFixture;

TEST_F(SceneLoaderTest, ContentIsLoadedBeforeTheElementsOwnChildren) {
    write("partials/panel.xml", R"(<panel x="70"><container name="from_content"/></panel>)");
    auto scene = sceneFrom(R"(<scene>
        <container name="panel" x="10" y="20" content="partials/panel.xml">
          <container name="own"/>
        </container>
      </scene>)");
    DisplayObject* panel = scene->getChildByName("panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->children().size(), 2u);
    EXPECT_EQ(panel->children()[0]->name(), "from_content");
    EXPECT_EQ(panel->children()[1]->name(), "own");
    // The included root has no y, so the element's own 20 remains. Its x is applied after the
    // element's own and replaces 10.
    EXPECT_EQ(panel->rect().origin, KSMakePoint(70, 20)); // the included root's x wins
}

TEST_F(SceneLoaderTest, CommonAttributes) {
    auto scene = sceneFrom(R"(<scene>
        <container name="c" x="1.5" y="2" w="30" h="40" visible="false" enabled="0" hit_test="no"
                   child_hit_test="true" autoremove="yes" state_stop="1" padding_left="3" padding_top="4"
                   color="ff000080" align="right"/>
        <container name="d" align="justify"/>
      </scene>)");
    DisplayObject* c = scene->getChildByName("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rect(), KSMakeRect(1.5f, 2, 30, 40));
    EXPECT_FALSE(c->visible());
    EXPECT_FALSE(c->enabled());
    EXPECT_FALSE(c->hitTestEnabled());
    EXPECT_TRUE(c->childHitTest());
    EXPECT_TRUE(c->autoremove());
    EXPECT_TRUE(c->stateStop());
    EXPECT_EQ(c->padding(), KSMakePoint(3, 4));
    // The XML puts alpha last and the packed colour puts it first, so "ff000080" becomes
    // 0x80FF0000.
    EXPECT_EQ(c->color().rep, 0x80FF0000u);
    EXPECT_EQ(c->align(), ALIGN_RIGHT);
    ASSERT_NE(scene->getChildByName("d"), nullptr);
    // An alignment that is not recognised falls back to left.
    EXPECT_EQ(scene->getChildByName("d")->align(), ALIGN_LEFT);
}

TEST_F(SceneLoaderTest, DefaultStateIsCapturedBeforeTheFirstState) {
    auto scene = sceneFrom(R"(<scene>
        <container name="c" x="5" y="6" w="7" h="8" color="00ff00">
          <state name="one" x="1"/>
          <state name="two" x="2"/>
        </container>
      </scene>)");
    DisplayObject* c = scene->getChildByName("c");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->stateExists("default"));
    // The default state holds the element's own attributes, untouched by x="1" or x="2" from the
    // states that follow.
    EXPECT_EQ(c->stateNamed("default")->rect(), KSMakeRect(5, 6, 7, 8));
    // A colour of six digits has no alpha part and is taken as opaque.
    EXPECT_EQ(c->stateNamed("default")->color().rep, 0xFF00FF00u);
    EXPECT_TRUE(c->stateExists("one"));
    EXPECT_TRUE(c->stateExists("two"));
    EXPECT_FALSE(scene->getChildByName("c")->stateExists("three"));
}

TEST_F(SceneLoaderTest, UnknownElementsAndBrokenPiecesLeaveNoTrace) {
    auto scene = sceneFrom(R"(<scene>
        <comment><container name="inside_comment"/></comment>
        <container name="c" content="missing/file.xml" bogus="1">
          <state x="5"/>
          <transition from="default" to="gone" time="soon"/>
        </container>
      </scene>)");
    // A comment element is skipped together with everything inside it, so the scene has only "c"
    // as a child.
    EXPECT_EQ(scene->getChildByName("inside_comment"), nullptr);
    ASSERT_EQ(scene->children().size(), 1u);
    DisplayObject* c = scene->getChildByName("c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->stateExists("default")); // taken before the nameless state, which is skipped
    EXPECT_FALSE(c->stateExists(""));
    // A transition time that is no number reads as 0: an instant switch.
    c->setState("gone");
    // No state called "gone" is defined, yet the object takes the name.
    EXPECT_EQ(c->stateName(), "gone");
}

TEST_F(SceneLoaderTest, IncludesThatIncludeThemselvesStop) {
    // a.xml and b.xml include each other, and self.xml includes itself, so both a longer cycle and
    // a direct one are covered.
    write("a.xml", R"(<a content="b.xml"><container name="in_a"/></a>)");
    write("b.xml", R"(<b content="a.xml"><container name="in_b"/></b>)");
    write("self.xml", R"(<self content="self.xml"><container name="in_self"/></self>)");
    LogCapture log;
    auto scene = sceneFrom(R"(<scene>
        <container name="one" content="a.xml"/>
        <container name="two" content="self.xml"/>
      </scene>)");
    // Stopping the cycle drops only the repeated include; the containers of each file are still
    // created.
    EXPECT_NE(scene->getChildByName("in_a"), nullptr);
    EXPECT_NE(scene->getChildByName("in_b"), nullptr);
    EXPECT_NE(scene->getChildByName("in_self"), nullptr);
    EXPECT_TRUE(log.contains("scene file self.xml includes itself; not loading it again"));
}

TEST_F(SceneLoaderTest, TooltipsAndAffineAnimationElements) {
    write("anims/spin.anim.xml", R"(<anim loop="true"><key t="0"/><key t="2" angle="360"/></anim>)");
    auto scene = sceneFrom(R"(<scene>
        <container name="c" x="10" y="10" w="20" h="20">
          <tooltip name="tip" w="50"><container name="tip_child"/></tooltip>
        </container>
        <affine_animation name="spinner" x="100" y="100" w="40" h="40" filename="anims/spin.anim.xml"/>
      </scene>)");
    DisplayObject* c = scene->getChildByName("c");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->tooltip(), nullptr);
    EXPECT_TRUE(c->children().empty()); // a tooltip is not a child
    EXPECT_EQ(c->tooltip()->children().size(), 1u);
    DisplayObject* spinner = scene->getChildByName("spinner");
    ASSERT_NE(spinner, nullptr);
    ASSERT_NE(spinner->animation(), nullptr);
    // The length is the time of the last key, here 2.
    EXPECT_FLOAT_EQ(spinner->animation()->len(), 2.0f);
    // The pivot is the centre of the element's rectangle: 100 + 40 / 2 = 120 on both axes.
    EXPECT_EQ(spinner->pivot(), KSMakePoint(120, 120));
}

TEST_F(SceneLoaderTest, EveryCreatedObjectCountsOneProgressStep) {
    std::string elements;
    for (int i = 0; i < 20; ++i) {
        // Each round adds a container and an image inside it, so 20 rounds make 40 objects. The
        // root element is not counted.
        elements += "<container><image/></container>";
    }
    write("big.sg.xml", "<scene>" + elements + "</scene>");
    auto scene = DisplayObject::make<Scene>();
    auto bar = DisplayObject::make<CountingProgress>();
    bar->setName("bar");
    scene->addChild(bar);
    // The bar must be in the Director's scene to be found by name; the object being loaded stands
    // outside that scene.
    Director::setScene(scene);
    // The size is stored under the file's name and used as the total, so the first object reports
    // 1 / 50.
    Director::progress().sceneSizes().set("big.sg.xml", 50);
    LogCapture log;
    auto target = DisplayObject::make();
    target->loadFromFile("big.sg.xml", "bar");
    ASSERT_EQ(bar->values.size(), 41u); // 40 objects, then the final 1
    EXPECT_FLOAT_EQ(bar->values[0], 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(bar->values[39], 40.0f / 50.0f);
    // The bar jumps from 40 / 50 to 1 at the end, since the file had fewer objects than
    // remembered.
    EXPECT_FLOAT_EQ(bar->values[40], 1.0f);
    EXPECT_TRUE(log.contains("endProgress called big.sg.xml 50"));
    // A load that falls short of the remembered size leaves that size as it was.
    EXPECT_EQ(Director::progress().sceneSizes().get("big.sg.xml").intValue(), 50);
}

TEST_F(SceneLoaderTest, ProgressNeverReachesTheEndEarlyAndRemembersTheNewSize) {
    std::string elements;
    for (int i = 0; i < 100; ++i) {
        elements += "<container/>";
    }
    write("grown.sg.xml", "<scene>" + elements + "</scene>");
    auto scene = DisplayObject::make<Scene>();
    auto bar = DisplayObject::make<CountingProgress>();
    bar->setName("bar");
    scene->addChild(bar);
    Director::setScene(scene);
    Director::progress().sceneSizes().set("grown.sg.xml", 50);
    DisplayObject::make()->loadFromFile("grown.sg.xml", "bar");
    // The 50th object would reach 50 / 50, so the total is raised to 51 first. From there it stays
    // one ahead of the count, up to 100 / 101.
    EXPECT_FLOAT_EQ(bar->values[49], 50.0f / 51.0f);
    EXPECT_FLOAT_EQ(bar->values[99], 100.0f / 101.0f);
    // The raised total is stored, so the next load of this file starts from 101 and not from 50.
    EXPECT_EQ(Director::progress().sceneSizes().get("grown.sg.xml").intValue(), 101);
}
