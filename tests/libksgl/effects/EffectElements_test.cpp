/*
 * Loads a scene with one element of each effect kind and checks that the loader makes an object of
 * the matching class for it.
 */
#include "effects/EffectElements.h"

#include <gtest/gtest.h>

#include "effects/Boids.h"
#include "effects/Fly.h"
#include "effects/HOContainer.h"
#include "effects/HOObject.h"
#include "effects/Loop.h"
#include "effects/ParticleEmitter.h"
#include "effects/ParticleSystem.h"
#include "effects/Random.h"
#include "scene/SceneLoader.h"
#include "support/EffectsFixture.h"

namespace {
class EffectElementsTest : public EffectsFixture {};
} // namespace

TEST_F(EffectElementsTest, EveryEffectElementMakesItsKind) {
    // The elements carry nothing but a name, so each kind must also be constructible from its
    // defaults.
    auto scene = sceneFrom(R"(<scene>
        <particle_system name="a"/><particle_emitter name="b"/><boids name="c"/><fly name="d"/>
        <hocontainer name="e"/><hoobject name="f"/><loop name="g"/><random name="h"/>
      </scene>)");
    // dynamic_cast gives null for an object of another class and for a null pointer alike, so one
    // check covers both an element mapped to the wrong kind and one that was not made.
    EXPECT_NE(dynamic_cast<ParticleSystem*>(scene->getChildByName("a")), nullptr);
    EXPECT_NE(dynamic_cast<ParticleEmitter*>(scene->getChildByName("b")), nullptr);
    EXPECT_NE(dynamic_cast<Boids*>(scene->getChildByName("c")), nullptr);
    EXPECT_NE(dynamic_cast<Fly*>(scene->getChildByName("d")), nullptr);
    EXPECT_NE(dynamic_cast<HOContainer*>(scene->getChildByName("e")), nullptr);
    EXPECT_NE(dynamic_cast<HOObject*>(scene->getChildByName("f")), nullptr);
    EXPECT_NE(dynamic_cast<Loop*>(scene->getChildByName("g")), nullptr);
    EXPECT_NE(dynamic_cast<Random*>(scene->getChildByName("h")), nullptr);
}
