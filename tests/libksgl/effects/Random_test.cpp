/*
 * Checks that a random container shows one child at a time, chosen on reset from the shared
 * generator. The fixture builds a scene with three coloured squares, and shown() tells from the
 * pixels which are visible. Tests call reset, draw a frame, then compare the selected child, the
 * pixels and the children's times. Expected choices are computed from the generator's draws, so
 * the number and order of draws matter.
 */
#include "effects/Random.h"

#include <gtest/gtest.h>
#include <set>

#include "support/EffectsFixture.h"

namespace {
// Three coloured squares side by side inside a random container at (100, 100).
class RandomTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        scene = sceneFrom(R"(<scene>
            <image x="0" y="0" w="400" h="200" color="000000"/>
            <random name="random" x="100" y="100">
              <image name="red" x="0" y="0" w="10" h="10" color="ff0000"/>
              <image name="green" x="20" y="0" w="10" h="10" color="00ff00"/>
              <image name="blue" x="40" y="0" w="10" h="10" color="0000ff"/>
            </random>
          </scene>)");
        random = dynamic_cast<Random*>(scene->getChildByName("random"));
    }
    // Which of the three is on screen.
    std::vector<std::string> shown() {
        std::vector<std::string> names;
        // Each sample is the middle of a square: the container's 100, the child's x and half its
        // width of 10, so green is at 100 + 20 + 5 = 125. The black image lies behind, so any
        // other colour means the square was drawn.
        const std::pair<int, const char*> squares[] = {{105, "red"}, {125, "green"}, {145, "blue"}};
        for (const auto& [x, name] : squares) {
            if (pixel(x, 105) != 0xFF000000u) {
                names.push_back(name);
            }
        }
        return names;
    }

    Ref<RecordingScene> scene;
    Random* random = nullptr;
};
} // namespace

TEST_F(RandomTest, ShowsNothingBeforeItsFirstReset) {
    drawFrame(*scene, 0.5f);
    EXPECT_EQ(random->selectedChild(), nullptr);
    EXPECT_TRUE(shown().empty());
    ASSERT_NE(scene->getChildByName("red"), nullptr);
    EXPECT_FLOAT_EQ(scene->getChildByName("red")->time(), 0.0f);
}

// Each reset chooses the child at the generator's next value modulo three; only that one is advanced
// and drawn, at the container's place.
TEST_F(RandomTest, EachResetChoosesOneChild) {
    const std::vector<int> r = freshDraws(12);
    const char* names[] = {"red", "green", "blue"};
    std::set<std::string> seen;
    for (int i = 0; i < 12; ++i) {
        random->reset();
        // The i-th draw belongs to the i-th reset. A reset that drew twice, or not at all, would
        // shift every later expectation.
        const std::string expected = names[r[static_cast<std::size_t>(i)] % 3];
        ASSERT_NE(random->selectedChild(), nullptr);
        EXPECT_EQ(random->selectedChild()->name(), expected) << "reset " << i;
        drawFrame(*scene, 0.25f);
        EXPECT_EQ(shown(), std::vector<std::string>{expected}) << "reset " << i;
        for (const char* name : names) {
            ASSERT_NE(scene->getChildByName(name), nullptr);
            // A child chosen again must show 0.25 and not 0.5, and one chosen earlier must be back
            // at 0, so reset also rewinds the children.
            EXPECT_FLOAT_EQ(scene->getChildByName(name)->time(), name == expected ? 0.25f : 0.0f) << name;
        }
        seen.insert(expected);
    }
    EXPECT_EQ(seen.size(), 3u) << "every child comes up in twelve resets";
    EXPECT_FLOAT_EQ(random->time(), 0.0f) << "the container's own frame does not run";
}

TEST_F(RandomTest, WithoutChildrenChoosesNothing) {
    random->clear();
    const std::uint32_t state = KSRandState();
    // With no children there is nothing to take the modulo by; the unchanged state shows that
    // reset stops before drawing.
    random->reset();
    EXPECT_EQ(random->selectedChild(), nullptr);
    EXPECT_EQ(KSRandState(), state) << "no draw without children";
    drawFrame(*scene, 0.1f);
    EXPECT_TRUE(shown().empty());
}
