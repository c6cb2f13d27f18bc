/*
 * Checks how an emitter feeds a particle system: when it emits, how many particles, with which
 * properties and into which system. Scenes are loaded from markup, frames are run, and the
 * system's particle list is read afterwards. An emitter either bursts its count once and switches
 * itself off, or streams at a rate per second and carries fractions of a particle from frame to
 * frame. Properties come from a repeatable generator, so a test can take the same draws and work
 * out the expected values.
 */
#include "effects/ParticleEmitter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "effects/ParticleSystem.h"
#include "support/EffectsFixture.h"

namespace {

class ParticleEmitterTest : public EffectsFixture {
protected:
    // A system holding one emitter, loaded from the emitter's attributes.
    Ref<RecordingScene> systemWith(const std::string& emitter_attributes) {
        return sceneFrom(R"(<scene><particle_system name="ps" w="4" h="4">
            <particle_emitter name="em" )" +
                         emitter_attributes + R"(/>
          </particle_system></scene>)");
    }
    static ParticleSystem* system(Scene& scene) {
        return dynamic_cast<ParticleSystem*>(scene.getChildByName("ps"));
    }
    static ParticleEmitter* emitter(Scene& scene) {
        return dynamic_cast<ParticleEmitter*>(scene.getChildByName("em"));
    }

    // Works out an expected value from a known draw: 0 gives min, 32767 gives max, and draws
    // between them are spread in proportion. With -10 and 10, a draw of 32767 gives 10.
    static float randf(float min, float max, int r) {
        return min + (max - min) * (static_cast<float>(r) / 32767.0f);
    }
};

} // namespace

TEST_F(ParticleEmitterTest, BurstEmitsItsCountOnceAndLeaves) {
    auto scene = systemWith(R"(count="20" once="true" energy="5")");
    ParticleSystem* ps = system(*scene);
    // Held by a reference, because the emitter is taken out of the scene in the first frame and is
    // still read after that.
    Ref<DisplayObject> em = emitter(*scene)->self<DisplayObject>();
    scene->frame(1.0f / 60.0f);
    EXPECT_EQ(ps->particles().size(), 20u);
    EXPECT_EQ(em->parent(), nullptr) << "switched off and removed after its burst";
    EXPECT_FALSE(em->enabled());
    // Energy 5 far outlasts these frames, so a steady count of 20 means that no particle died and
    // none was added.
    frames(*scene, 10);
    EXPECT_EQ(ps->particles().size(), 20u);
}

// A stream emits whole particles early and carries the time into later frames: at any frame rate the
// count follows the rate.
TEST_F(ParticleEmitterTest, StreamFollowsItsRate) {
    struct Case {
        float rate;
        float fps;
    } cases[] = {{10, 60}, {100, 60}, {7.5f, 30}, {250, 144}, {3, 10}};
    for (const Case& c : cases) {
        KSDrainReleaseList();
        // Energy 1000 keeps the particles alive through the whole run, so the size of the list is
        // the number emitted so far.
        auto scene = systemWith(KSFormat(R"(speed="%f" energy="1000")", c.rate));
        Director::render()->setSimulate(true);
        ParticleSystem* ps = system(*scene);
        scene->frame(1.0f / c.fps);
        // Emitting early means rounding up: 7.5 a second at 30 frames a second is 0.25 a frame and
        // gives 1; 250 at 144 is about 1.74 and gives 2.
        EXPECT_EQ(ps->particles().size(), static_cast<std::size_t>(std::ceil(c.rate / c.fps)))
            << "the first frame emits at once, rate " << c.rate;
        std::size_t last = ps->particles().size();
        const int total_frames = static_cast<int>(c.fps * 4.0f);
        // Holds the largest growth in a single frame. The total alone would not show particles
        // arriving in bunches.
        int most = 0;
        for (int i = 1; i < total_frames; ++i) {
            scene->frame(1.0f / c.fps);
            most = std::max(most, static_cast<int>(ps->particles().size() - last));
            last = ps->particles().size();
        }
        // At 7.5 a second, four seconds make 30. The tolerance of 1 leaves room for the particle
        // that is emitted ahead of its time.
        EXPECT_NEAR(static_cast<double>(ps->particles().size()), c.rate * 4.0, 1.0)
            << "four seconds at rate " << c.rate;
        EXPECT_LE(most, static_cast<int>(std::ceil(c.rate / c.fps))) << "rate " << c.rate;
    }
    // 10 a second at 60 frames a second: one particle every sixth frame.
    auto scene = systemWith(R"(speed="10" energy="1000")");
    // Holds the numbers of the frames that emitted. Thirty frames are half a second, which makes
    // five particles at 10 a second.
    std::vector<int> emitting;
    for (int i = 0; i < 30; ++i) {
        const std::size_t before = system(*scene)->particles().size();
        scene->frame(1.0f / 60.0f);
        if (system(*scene)->particles().size() > before) {
            emitting.push_back(i);
        }
    }
    ASSERT_EQ(emitting.size(), 5u);
    for (std::size_t i = 1; i < emitting.size(); ++i) {
        // The gap may be a frame off, since 1/60 is not exact in floating point and the running
        // sum can cross a whole particle slightly early or late.
        EXPECT_NEAR(emitting[i] - emitting[i - 1], 6, 1);
    }
}

TEST_F(ParticleEmitterTest, ZeroRateEmitsNothing) {
    // Energy 10 outlasts the 30 frames, so an empty list means that nothing was emitted, not that
    // the particles have died.
    auto scene = systemWith(R"(speed="0" energy="10")");
    frames(*scene, 30);
    EXPECT_TRUE(system(*scene)->particles().empty());
    EXPECT_FLOAT_EQ(emitter(*scene)->rest(), 0.0f);
}

// Each particle takes nine draws of the game's generator, in a fixed order.
TEST_F(ParticleEmitterTest, PropertiesComeFromTheGeneratorInOrder) {
    // Nine draws for each of two particles, and one more that is compared at the end to show that
    // nothing else used the generator.
    const std::vector<int> r = freshDraws(19);
    auto scene = sceneFrom(R"(<scene><container x="100" y="200"><particle_system name="ps" w="4" h="4">
        <particle_emitter name="em" x="5" y="7" position_left="-10" position_right="10" position_top="0"
            position_bottom="4" energy_min="1" energy_max="3" direction="90" spread="30" speed_min="100"
            speed_max="200" gravity_min="10" gravity_max="20" tangential_min="1" tangential_max="2"
            radial_min="3" radial_max="4" spin_min="-5" spin_max="5" count="2" once="1"/>
      </particle_system></container></scene>)");
    // Restarts the sequence after loading, so the first particle begins with r[0] whatever the
    // loading may have drawn.
    KSResetRand();
    Director::render()->begin();
    // A frame of zero length leaves the particles as they were born: not moved, and with energy
    // still equal to max_energy.
    scene->frame(0.0f);
    Director::render()->end();
    const auto& particles = system(*scene)->particles();
    ASSERT_EQ(particles.size(), 2u);
    const float pi = std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < 2; ++i) {
        // The second particle continues where the first stopped, so its draws are r[9] to r[17].
        const int* d = &r[i * 9];
        const Particle& p = particles[i];
        SCOPED_TRACE(i);
        // Born in the area around the emitter's place on screen (105, 207).
        EXPECT_NEAR(p.position.x, 105.0f + randf(-10, 10, d[0]), 1e-3);
        EXPECT_NEAR(p.position.y, 207.0f + randf(0, 4, d[1]), 1e-3);
        EXPECT_FLOAT_EQ(p.energy, randf(1, 3, d[2]));
        EXPECT_FLOAT_EQ(p.max_energy, p.energy);
        // Direction 90 is pi / 2, and spread 30 reaches pi / 6 to either side, so the angle lies
        // between 60 and 120 degrees.
        const float a = randf(pi / 2 - pi / 6, pi / 2 + pi / 6, d[3]);
        const float speed = randf(100, 200, d[4]);
        // Angle zero points up and grows clockwise: at 90 degrees the sine is 1 and the cosine 0,
        // so the particle flies right. The minus sign on y is there because y grows downwards on
        // screen.
        EXPECT_NEAR(p.speed.x, speed * std::sin(a), 1e-3);
        EXPECT_NEAR(p.speed.y, -speed * std::cos(a), 1e-3);
        // Gravity acts along y alone, so it takes one draw and x stays zero.
        EXPECT_FLOAT_EQ(p.acc.x, 0.0f);
        EXPECT_FLOAT_EQ(p.acc.y, randf(10, 20, d[5]));
        EXPECT_FLOAT_EQ(p.tangential_acc, randf(1, 2, d[6]));
        EXPECT_FLOAT_EQ(p.radial_acc, randf(3, 4, d[7]));
        EXPECT_FLOAT_EQ(p.spin, randf(-5, 5, d[8]));
        EXPECT_FLOAT_EQ(p.angle, 0.0f);
    }
    EXPECT_EQ(KSRand(), r[18]) << "exactly eighteen draws";
}

TEST_F(ParticleEmitterTest, RangedAttributes) {
    // The plain name sets both ends, the _min form then replaces both, and the _max form replaces
    // the upper end alone. So energy 2 with energy_min 1 gives 1 to 1, not 1 to 2, and energy_max
    // 4 by itself gives 0 to 4.
    struct Case {
        const char* attributes;
        float min, max;
    } cases[] = {
        {R"(energy="2")", 2, 2},
        {R"(energy="2" energy_max="5")", 2, 5},
        {R"(energy="2" energy_min="1")", 1, 1},
        {R"(energy_min="1" energy_max="4")", 1, 4},
        {R"(energy_max="4")", 0, 4},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        auto scene = systemWith(c.attributes);
        EXPECT_FLOAT_EQ(emitter(*scene)->energy().min, c.min) << c.attributes;
        EXPECT_FLOAT_EQ(emitter(*scene)->energy().max, c.max) << c.attributes;
    }
    auto scene = systemWith(R"(gravity="30" spin_max="90" tangential_min="-1" tangential_max="1" radial="7"
        direction="180" spread="45" speed="3" count="12" position_left="1" position_right="5" position_top="2")");
    ParticleEmitter* em = emitter(*scene);
    EXPECT_FLOAT_EQ(em->gravity().max, 30.0f);
    EXPECT_FLOAT_EQ(em->spin().min, 0.0f);
    EXPECT_FLOAT_EQ(em->spin().max, 90.0f);
    EXPECT_FLOAT_EQ(em->tangentialAcc().min, -1.0f);
    EXPECT_FLOAT_EQ(em->radialAcc().max, 7.0f);
    // Angles are written in degrees and kept in radians: 180 becomes pi and 45 becomes pi / 4.
    EXPECT_FLOAT_EQ(em->direction(), std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(em->spread(), std::numbers::pi_v<float> / 4);
    EXPECT_FLOAT_EQ(em->speed(), 12.0f) << "count wins over speed";
    EXPECT_FALSE(em->once());
    // position_bottom is not given, so the other three sides are ignored and the area stays empty.
    EXPECT_EQ(em->birthArea(), KSZeroRect) << "the area needs all four sides";
    EXPECT_TRUE(em->autoremove());
}

// An emitter beside its system, found by name; and one whose system does not exist.
TEST_F(ParticleEmitterTest, FindsItsSystemByNameOrLosesItsParticles) {
    LogCapture log;
    // The emitter beside comes before sparks in the document, so its system has to be looked up
    // once the whole scene is loaded, not while the emitter is being read.
    auto scene = sceneFrom(R"(<scene>
        <container>
          <particle_emitter name="beside" system_name="sparks" count="3" once="true" energy="1"/>
          <particle_system name="sparks" w="4" h="4"/>
        </container>
        <particle_emitter name="lost" system_name="nowhere" speed="60" energy="1"/>
      </scene>)");
    auto* sparks = dynamic_cast<ParticleSystem*>(scene->getChildByName("sparks"));
    ASSERT_NE(sparks, nullptr);
    auto* lost = dynamic_cast<ParticleEmitter*>(scene->getChildByName("lost"));
    ASSERT_NE(lost, nullptr);
    // More than one frame is needed here, so that a search or report repeated on each frame would
    // show up in the counts below.
    frames(*scene, 2);
    EXPECT_EQ(sparks->particles().size(), 3u);
    EXPECT_TRUE(log.contains(
        KSFormat("finding ps by name sparks found: %@ (child of: %@)", sparks, sparks->parent())));
    EXPECT_EQ(lost->system(), nullptr);
    int reports = 0;
    int searches = 0;
    for (const auto& line : log.lines) {
        reports += line == "NO ParticleSysmen found\n" ? 1 : 0;
        searches += line.starts_with("finding ps by name nowhere found: (null)") ? 1 : 0;
    }
    EXPECT_EQ(reports, 1) << "reported once, not every frame";
    EXPECT_EQ(searches, 1);
}

// Inside a loop a burst emitter bursts again at every restart.
TEST_F(ParticleEmitterTest, ResetArmsABurstAgain) {
    // With autoremove off, the emitter is switched off after its burst but stays in the scene,
    // where reset can reach it.
    auto scene = systemWith(R"(count="4" once="true" energy="100" autoremove="false")");
    ParticleEmitter* em = emitter(*scene);
    frames(*scene, 3);
    EXPECT_EQ(system(*scene)->particles().size(), 4u);
    EXPECT_FALSE(em->enabled());
    scene->reset();
    EXPECT_TRUE(em->enabled());
    frames(*scene, 3);
    // The reset does not clear living particles: the first four, with energy 100, are still there
    // beside the four new ones.
    EXPECT_EQ(system(*scene)->particles().size(), 8u);
}
