/*
 * Checks how clickable objects report to the container that holds them and how it counts what is
 * left to find. Objects enter themselves on their first frame, under their type or else their
 * name; a click on an opaque pixel then marks an object found, takes it out of the picture and
 * lowers its count. Objects with a part number also get a flag in a map of parts, which turns true
 * when they are found. The scene hears of these changes through operations registered by name,
 * which have to be in place before the first frame to catch the registrations.
 */
#include "effects/HOContainer.h"

#include <gtest/gtest.h>

#include "effects/HOObject.h"
#include "support/EffectsFixture.h"

namespace {

// Objects of 20 × 20 whose middle 10 × 10 is opaque; the container stands at (100, 100).
class HOContainerTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        // The transparent border, 5 pixels wide, lets a click land inside an object's rectangle
        // and still miss the object.
        picture("gfx/ho.png", 20, 20, [](int x, int y) {
            return x >= 5 && x < 15 && y >= 5 && y < 15 ? 0xFFC08040u : 0x00000000u;
        });
        scene = sceneFrom(R"(<scene>
            <hocontainer name="box" x="100" y="100" w="500" h="300">
              <hoobject name="c1" type="coin" x="0" y="0" filename="gfx/ho.png"/>
              <hoobject name="c2" type="coin" x="40" y="0" filename="gfx/ho.png"/>
              <hoobject name="c3" type="coin" x="80" y="0" filename="gfx/ho.png"/>
              <hoobject name="key" x="120" y="0" filename="gfx/ho.png"/>
              <hoobject name="v0" type="vase" part_num="0" x="160" y="0" filename="gfx/ho.png"/>
              <hoobject name="v1" type="vase" part_num="1" x="200" y="0" filename="gfx/ho.png"/>
              <container name="shelf" x="0" y="100" w="100" h="100">
                <hoobject name="deep" type="coin" x="0" y="0" filename="gfx/ho.png"/>
              </container>
            </hocontainer>
          </scene>)");
        box = dynamic_cast<HOContainer*>(scene->getChildByName("box"));
    }

    // Sends a full click as the scene receives it: the pointer arrives, then the left button goes
    // down and up at the same point.
    void click(float x, float y) {
        scene->mouseMove(KSMakePoint(x, y));
        scene->buttonDown(msLeft, KSMakePoint(x, y));
        scene->buttonUp(msLeft, KSMakePoint(x, y));
    }
    // The middle of the object whose top-left in the container is (x, y), in scene coordinates.
    void clickObjectAt(float x, float y) { click(100 + x + 10, 100 + y + 10); }
    // A type without an entry reads as zero, so this cannot tell a type that is used up from one
    // that never registered.
    unsigned count(const std::string& type) const {
        auto it = box->targets().find(type);
        return it == box->targets().end() ? 0u : it->second;
    }
    HOObject* object(const char* name) { return dynamic_cast<HOObject*>(scene->getChildByName(name)); }

    Ref<RecordingScene> scene;
    // Points into the tree that scene owns, so it is good for as long as scene holds that tree.
    HOContainer* box = nullptr;
};

} // namespace

TEST_F(HOContainerTest, CountsFoundObjectsByTypeAndPart) {
    LogCapture log;
    EXPECT_TRUE(box->targets().empty()) << "objects register on their first frame";
    scene->frame(1.0f / 60.0f);
    // Three coins stand in the box itself and the fourth in shelf, so registration reaches through
    // nested containers.
    EXPECT_EQ(count("coin"), 4u);
    EXPECT_EQ(count("key"), 1u) << "an object without a type counts under its name";
    EXPECT_EQ(count("vase"), 2u);
    EXPECT_EQ(box->parts().at("vase"), (std::map<int, bool>{{0, false}, {1, false}}));
    EXPECT_EQ(box->parts().count("coin"), 0u);
    EXPECT_TRUE(log.contains("registerging part for vase"));
    scene->frame(1.0f / 60.0f);
    EXPECT_EQ(count("coin"), 4u) << "registered once";

    // The reference keeps the object alive once it has been taken out of its container, so its
    // parent can still be read.
    Ref<DisplayObject> c1 = object("c1")->self<DisplayObject>();
    clickObjectAt(0, 0);
    clickObjectAt(40, 0);
    EXPECT_EQ(count("coin"), 2u);
    EXPECT_EQ(c1->parent(), nullptr) << "a found object leaves the picture";
    // The lookup by name still finds c1, although it no longer has a parent.
    EXPECT_TRUE(object("c1")->found());
    EXPECT_TRUE(log.contains("item c1 clicked"));

    click(100 + 80 + 1, 100 + 1); // c3's transparent corner
    EXPECT_EQ(count("coin"), 2u);
    EXPECT_NE(object("c3")->parent(), nullptr);

    clickObjectAt(200, 0);
    EXPECT_EQ(box->parts().at("vase"), (std::map<int, bool>{{0, false}, {1, true}}));
    EXPECT_EQ(count("vase"), 1u);

    // One below another container inside the box is counted and removed from where it stands.
    Ref<DisplayObject> deep = object("deep")->self<DisplayObject>();
    // shelf stands at (0, 100) in the box and deep at the corner of shelf, so the click lands on
    // (110, 210) in the scene.
    clickObjectAt(0, 100);
    EXPECT_EQ(count("coin"), 1u);
    EXPECT_EQ(deep->parent(), nullptr);
    EXPECT_TRUE(scene->calls.empty()) << "this scene offers neither notification";
}

TEST_F(HOContainerTest, TellsTheSceneAfterEveryChange) {
    std::vector<std::string> told;
    scene->registerOperation("updateTargetList", Scene::Operation([&] { told.push_back("update"); }));
    scene->registerOperation("foundObject:", Scene::OperationWithArg([&](const HandlerArg& a) {
                                 told.push_back("found " +
                                                dynamic_cast<DisplayObject*>(a.object.get())->name());
                             }));
    scene->frame(1.0f / 60.0f);
    // Four coins, one key and two vase parts make seven.
    EXPECT_EQ(told, std::vector<std::string>(7, "update")) << "one per registered object";
    told.clear();
    clickObjectAt(120, 0);
    EXPECT_EQ(told, (std::vector<std::string>{"found key", "update"}));
    EXPECT_EQ(count("key"), 0u);
}

TEST_F(HOContainerTest, AnObjectCountsOnce) {
    scene->frame(1.0f / 60.0f);
    HOObject* c3 = object("c3");
    Ref<DisplayObject> keep = c3->self<DisplayObject>();
    // Calls the container directly, because a found object has left the picture and could not be
    // clicked a second time.
    box->foundObject(*c3);
    box->foundObject(*c3);
    EXPECT_EQ(count("coin"), 3u);
    // A count never goes below zero, even for an object that never registered.
    auto stray = DisplayObject::make<HOObject>();
    // The key count starts at 1, so the first stray uses it up and the second meets zero. Two
    // objects are needed, as one would count just once. Read back as unsigned, a count below zero
    // would show as a huge number.
    stray->setType("key");
    box->foundObject(*stray);
    auto another = DisplayObject::make<HOObject>();
    another->setType("key");
    box->foundObject(*another);
    EXPECT_EQ(count("key"), 0u);
}
