/*
 * Ages, moves, draws and discards particles under test, and checks when a system leaves its
 * parent. Tests emit hand-made particles with round numbers or let an XML emitter make them, step
 * time with frame, frames or drawFrame, then read the particle array or the pixels back. Motion
 * that needs no parents runs on a bare system; attributes, scene coordinates and removal need a
 * scene built from XML. A step may erase array elements, so a reference to a particle is good only
 * until the next step.
 */
#include "effects/ParticleSystem.h"

#include <cmath>
#include <gtest/gtest.h>

#include "core/XMLElement.h"
#include "effects/ParticleEmitter.h"
#include "support/EffectsFixture.h"

namespace {

class ParticleSystemTest : public EffectsFixture {
protected:
    // A particle at `position` that lives `energy` seconds and does not move.
    static Particle still(KSPoint position, float energy) {
        Particle p;
        p.position = position;
        // Energy equal to max_energy puts the particle at life fraction 1, so its size and colour
        // begin at the birth values.
        p.energy = p.max_energy = energy;
        return p;
    }
};

} // namespace

TEST_F(ParticleSystemTest, SizeAndColourOverALife) {
    auto ps = DisplayObject::make<ParticleSystem>();
    // Default: full size and opaque white at birth, nothing and transparent white at death.
    EXPECT_FLOAT_EQ(ps->sizeAt(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(ps->sizeAt(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ps->sizeAt(0.0f), 0.0f);
    EXPECT_EQ(ps->colorAt(1.0f), KSMakeColor(0xFFFFFFFFu));
    EXPECT_EQ(ps->colorAt(0.0f), KSMakeColor(0x00FFFFFFu));
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(KSColorAlpha(ps->colorAt(0.5f)), 127, 1);

    // A middle size and colour split the life in two halves.
    ps->setSizes(1.0f, 0.0f);
    // The middle value sits at life fraction 0.5 and each half is interpolated by itself: 0.75 is
    // halfway between 1 and 3, giving 2, and 0.25 is halfway between 3 and 0, giving 1.5.
    ps->setMidSize(3.0f);
    ps->setColors(KSMakeColor(0xFFFF0000u), KSMakeColor(0xFF0000FFu));
    ps->setMidColor(KSMakeColor(0xFF00FF00u));
    struct Case {
        float e;
        float size;
        std::uint32_t colour;
    } cases[] = {{1.0f, 1.0f, 0xFFFF0000u},
                 {0.75f, 2.0f, 0xFF7F7F00u},
                 {0.5f, 3.0f, 0xFF00FF00u},
                 {0.25f, 1.5f, 0xFF007F7Fu},
                 {0.0f, 0.0f, 0xFF0000FFu}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ps->sizeAt(c.e), c.size) << "life fraction " << c.e;
        const Color got = ps->colorAt(c.e);
        // Red, green and blue are compared one by one, since a rounding difference of 1 in a
        // channel is allowed. Alpha is left out: both ends and the middle are opaque.
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR((got.rep >> shift) & 0xFF, (c.colour >> shift) & 0xFF, 1) << "life fraction " << c.e;
        }
    }
}

TEST_F(ParticleSystemTest, AttributesAbsentFromALaterSetGoBackToTheirDefaults) {
    auto scene = sceneFrom(R"(<scene>
        <particle_system name="ps" w="8" h="8" start_size="2" end_size="0.5" mid_size="4"
                         start_color="ff0000" end_color="0000ff80" mid_color="00ff00"
                         attractor_x="10" attractor_y="20" attractor_strength="3"/>
        <particle_system name="partial" attractor_x="10" attractor_y="20"/>
      </scene>)");
    auto* ps = dynamic_cast<ParticleSystem*>(scene->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->startSize(), 2.0f);
    EXPECT_FLOAT_EQ(ps->endSize(), 0.5f);
    EXPECT_TRUE(ps->withMidSize());
    EXPECT_EQ(ps->startColor(), KSMakeColor(0xFFFF0000u));
    // The attribute puts alpha last and KSMakeColor takes it first, so 0000ff80 becomes
    // 0x800000FF. Six digits, as in start_color, mean opaque.
    EXPECT_EQ(ps->endColor(), KSMakeColor(0x800000FFu));
    EXPECT_TRUE(ps->withMidColor());
    EXPECT_TRUE(ps->withAttractor());
    EXPECT_EQ(ps->attractorPosition(), KSMakePoint(10, 20));
    EXPECT_TRUE(ps->autoremove());

    XMLAttributes later;
    later.set("end_size", "0.25");
    // One attribute is given, yet the whole set is applied: sizes and colours not named fall back
    // to their defaults and the middle values are switched off. The rectangle and the attractor
    // are exceptions and keep what they had.
    ps->setAttributes(later);
    EXPECT_FLOAT_EQ(ps->startSize(), 1.0f);
    EXPECT_FLOAT_EQ(ps->endSize(), 0.25f);
    EXPECT_FALSE(ps->withMidSize());
    EXPECT_EQ(ps->startColor(), KSMakeColor(0xFFFFFFFFu));
    EXPECT_EQ(ps->endColor(), KSMakeColor(0x00FFFFFFu));
    EXPECT_FALSE(ps->withMidColor());
    EXPECT_TRUE(ps->withAttractor()) << "the attractor changes only with all three of its attributes";
    EXPECT_EQ(ps->rect().size, KSMakeSize(8, 8));

    auto* partial = dynamic_cast<ParticleSystem*>(scene->getChildByName("partial"));
    ASSERT_NE(partial, nullptr);
    // Two of the three attractor attributes are not enough to switch it on.
    EXPECT_FALSE(partial->withAttractor());
}

TEST_F(ParticleSystemTest, EmptyRectangleTakesThePicturesSize) {
    // Width and height differ from each other and from 4 × 4, so swapped sides or a wrongly kept
    // rectangle would show.
    picture("gfx/spark.png", 12, 6, [](int, int) { return 0xFFFFFFFFu; });
    auto scene = sceneFrom(R"(<scene>
        <particle_system name="natural" filename="gfx/spark.png"/>
        <particle_system name="given" w="4" h="4" filename="gfx/spark.png"/>
      </scene>)");
    ASSERT_NE(scene->getChildByName("natural"), nullptr);
    EXPECT_EQ(scene->getChildByName("natural")->rect().size, KSMakeSize(12, 6));
    ASSERT_NE(scene->getChildByName("given"), nullptr);
    EXPECT_EQ(scene->getChildByName("given")->rect().size, KSMakeSize(4, 4));
}

// A particle of energy 1 with sizes 1 → 0 is drawn at half size after 0.5 s, half faded, in scene
// coordinates whatever the parents' positions.
TEST_F(ParticleSystemTest, DrawsAtSizeAndColourOfItsLifeInSceneCoordinates) {
    // The black image gives every sampled pixel a known background. The container's offset of 300
    // would carry the particle off that image if it were added to the particle's position, and the
    // pixel at (30, 30) would stay black.
    auto scene = sceneFrom(R"(<scene>
        <image x="0" y="0" w="200" h="200" color="000000"/>
        <container x="300" y="300">
          <particle_system name="ps" w="40" h="40" autoremove="false"/>
        </container>
      </scene>)");
    auto* ps = dynamic_cast<ParticleSystem*>(scene->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    ps->emit(still(KSMakePoint(20, 20), 1.0f));
    for (int i = 0; i < 5; ++i) {
        drawFrame(*scene, 0.1f);
    }
    ASSERT_EQ(ps->particles().size(), 1u);
    // Five steps of 0.1 add up to 0.5 with a small float error, hence the tolerance.
    EXPECT_NEAR(ps->particles()[0].energy, 0.5f, 1e-5);
    // Half size: 20 × 20 from (20, 20); half-transparent white over black.
    const std::uint32_t inside = pixel(30, 30);
    EXPECT_NEAR(inside & 0xFF, 127, 2);
    // At full size the picture would reach from 20 to 60 and cover this point; at half size it
    // ends at 40.
    EXPECT_EQ(pixel(45, 45), 0xFF000000u) << "beyond half size";
    EXPECT_EQ(pixel(19, 30), 0xFF000000u) << "the picture grows and shrinks from its top-left corner";
}

TEST_F(ParticleSystemTest, ParticlesMoveTurnAndDie) {
    auto ps = DisplayObject::makeWithRect<ParticleSystem>(KSMakeRect(0, 0, 4, 4));
    Particle p = still(KSMakePoint(100, 100), 1.0f);
    p.speed = {10, 0};
    p.acc = {0, 20};
    p.spin = 90;
    ps->emit(p);
    ps->emit(still(KSMakePoint(0, 0), 0.25f));
    // Speed is updated before position. Speed y becomes 20 × 0.5 = 10, and that new speed moves
    // the particle by 10 × 0.5 = 5 to 105; with the old speed y would still be 100. The second
    // particle has 0.25 of energy, less than the step, and is removed in the same frame.
    ps->frame(0.5f);
    ASSERT_EQ(ps->particles().size(), 1u) << "the short-lived one is gone";
    const Particle& q = ps->particles()[0];
    EXPECT_FLOAT_EQ(q.speed.y, 10.0f) << "gravity first changes the speed";
    EXPECT_FLOAT_EQ(q.position.x, 105.0f);
    EXPECT_FLOAT_EQ(q.position.y, 105.0f);
    EXPECT_FLOAT_EQ(q.angle, 45.0f);
    // This step uses up the remaining 0.5 exactly, so it tests the boundary: a particle at energy
    // 0 counts as dead.
    ps->frame(0.5f);
    EXPECT_TRUE(ps->particles().empty()) << "energy 0 is death";
}

// Radial and tangential acceleration act together only, away from and across the system's origin as
// seen on screen.
TEST_F(ParticleSystemTest, RadialAndTangentialPushesActOnlyTogether) {
    // The array is emptied between cases, so autoremove must be off or the system would leave the
    // scene before the next case.
    auto scene = sceneFrom(R"(<scene><container x="100" y="50">
        <particle_system name="ps" x="10" y="10" w="4" h="4" autoremove="false"/>
      </container></scene>)");
    auto* ps = dynamic_cast<ParticleSystem*>(scene->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    struct Case {
        float radial, tangential;
        // The origin is the container's (100, 50) plus the system's (10, 10). The particle at
        // (130, 60) lies 20 to its right, so radial points along x and tangential along y. The
        // push does not grow with that distance: after one second the speed is the acceleration
        // itself, (50, 30).
        KSPoint speed; // after one second, from a particle right of the origin at (110, 60)
    } cases[] = {{50, 0, {0, 0}}, {0, 30, {0, 0}}, {50, 30, {50, 30}}, {-50, -30, {-50, -30}}};
    for (const Case& c : cases) {
        Particle p = still(KSMakePoint(130, 60), 10.0f);
        p.radial_acc = c.radial;
        p.tangential_acc = c.tangential;
        ps->emit(p);
        drawFrame(*scene, 1.0f);
        ASSERT_EQ(ps->particles().size(), 1u);
        EXPECT_NEAR(ps->particles()[0].speed.x, c.speed.x, 1e-3) << c.radial << "/" << c.tangential;
        EXPECT_NEAR(ps->particles()[0].speed.y, c.speed.y, 1e-3) << c.radial << "/" << c.tangential;
        // Twenty seconds is more than the 9 of energy left, so the next case finds its own
        // particle at index 0.
        drawFrame(*scene, 20.0f); // clears it
    }
    // On the origin itself there is no direction: no push, and nothing undefined.
    Particle centre = still(KSMakePoint(110, 60), 10.0f);
    centre.radial_acc = 50;
    centre.tangential_acc = 30;
    ps->emit(centre);
    drawFrame(*scene, 1.0f);
    // Dividing by a distance of zero would give NaN, which equals nothing, so this comparison
    // would fail.
    EXPECT_EQ(ps->particles()[0].position, KSMakePoint(110, 60));
}

TEST_F(ParticleSystemTest, AttractedParticlesLandOnTheAttractorAndEnd) {
    auto ps = DisplayObject::makeWithRect<ParticleSystem>(KSMakeRect(0, 0, 4, 4));
    ps->setAttractor(KSMakePoint(100, 0), 100.0f);
    ps->emit(still(KSMakePoint(0, 0), 100.0f));
    ps->emit(still(KSMakePoint(100, 0), 100.0f)); // already there
    // The pull is 10 × 100 = 1000, so a step of 0.1 gives speed 100, and that speed moves the
    // particle 10.
    ps->frame(0.1f);
    ASSERT_EQ(ps->particles().size(), 1u) << "the one on the attractor has landed";
    const Particle& p = ps->particles()[0];
    EXPECT_FLOAT_EQ(p.speed.x, 100.0f) << "G = 10 × strength towards the attractor";
    EXPECT_FLOAT_EQ(p.position.x, 10.0f);
    int frames = 1;
    // A hundred frames are 10 seconds, far below the energy of 100, so an empty array can only
    // mean that the particle landed. The limit also ends the loop if it never does.
    while (!ps->particles().empty() && frames < 100) {
        ps->frame(0.1f);
        ++frames;
    }
    EXPECT_TRUE(ps->particles().empty()) << "landed long before its energy ran out";
    EXPECT_LT(frames, 20);
}

// A burst effect: the emitter leaves after its burst, the system once its last particle has died, and
// the effect container that held them after that.
TEST_F(ParticleSystemTest, EmptiedSystemRemovesItself) {
    write("effects/burst.xml", R"(<effect>
        <particle_system name="ps" w="4" h="4">
          <particle_emitter count="5" once="true" energy="0.2"/>
        </particle_system>
        <particle_system name="kept" w="4" h="4" autoremove="false"/>
      </effect>)");
    auto scene = sceneFrom("<scene/>");
    DisplayObject* effect = scene->startEffect("effects/burst.xml", KSMakePoint(50, 50));
    ASSERT_NE(effect, nullptr);
    auto* ps = dynamic_cast<ParticleSystem*>(effect->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    // These references keep the system and the effect alive after their parents let go of them, so
    // that they can still be examined below.
    Ref<DisplayObject> keep_ps = ps->self<DisplayObject>();
    DisplayObject* kept = effect->getChildByName("kept");
    ASSERT_NE(kept, nullptr);
    Ref<DisplayObject> keep_effect = effect->self<DisplayObject>();

    drawFrame(*scene, 1.0f / 60.0f);
    EXPECT_EQ(ps->particles().size(), 5u);
    EXPECT_FALSE(ps->hasChildren()) << "the emitter has gone after its burst";
    // Eleven frames add about 0.183 s, just under the particles' energy of 0.2; the 0.1 s step
    // afterwards takes them past it.
    for (int i = 0; i < 11; ++i) {
        drawFrame(*scene, 1.0f / 60.0f);
    }
    EXPECT_EQ(ps->parent(), effect) << "alive while its particles live";
    drawFrame(*scene, 0.1f);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_EQ(ps->parent(), nullptr);
    EXPECT_FALSE(ps->enabled());
    EXPECT_EQ(kept->parent(), effect) << "without autoremove a system stays";
    // The effect stays as long as it has a child, and this system never leaves by itself, so it
    // has to be taken out by hand. It is not touched again after this, because no reference was
    // kept to it.
    effect->removeChild(kept);
    drawFrame(*scene, 1.0f / 60.0f);
    EXPECT_EQ(effect->parent(), nullptr) << "the emptied effect leaves too";
}

// The pool: a steady stream reuses the particle array instead of growing it.
TEST_F(ParticleSystemTest, SteadyStreamKeepsItsArray) {
    auto scene = sceneFrom(R"(<scene><particle_system name="ps" w="4" h="4">
        <particle_emitter speed="600" energy="1" speed_min="10" speed_max="50" spread="180"/>
      </particle_system></scene>)");
    auto* ps = dynamic_cast<ParticleSystem*>(scene->getChildByName("ps"));
    ASSERT_NE(ps, nullptr);
    // Births and deaths must balance before the array is measured: 600 particles a second living
    // one second each settle at about 600.
    frames(*scene, 120);
    const std::size_t capacity = ps->particles().capacity();
    const Particle* storage = ps->particles().data();
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 600.0, 10.0);
    frames(*scene, 240);
    EXPECT_EQ(ps->particles().capacity(), capacity);
    // An equal capacity alone could hide a fresh allocation of the same size; an unchanged address
    // rules that out.
    EXPECT_EQ(ps->particles().data(), storage);
}
