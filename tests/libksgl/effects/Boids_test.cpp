/*
 * Checks a flocking simulation rule by rule and then in motion. Flocks are built by hand from
 * chosen positions and velocities, so the cohesion, separation, alignment and bounding vectors can
 * be compared with worked values before frame turns them into movement. Further cases run frames
 * to follow the push at the edges and the speed limits, load a flock from scene markup and compare
 * its velocities with the generator's draws, and turn single boids to their heading. Boids are
 * addressed by index, in the order they were added.
 */
#include "effects/Boids.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "effects/Boid.h"
#include "support/EffectsFixture.h"

namespace {

class BoidsTest : public EffectsFixture {
protected:
    // A flock of `size` with one boid per (position, velocity); no sprite.
    static Ref<Boids> flock(KSSize size, std::initializer_list<std::pair<KSPoint, KSPoint>> boids) {
        auto f = DisplayObject::makeWithRect<Boids>(KSRect{{0, 0}, size});
        // Starts each flock from the same point of the generator's sequence, whatever earlier
        // tests drew. The velocity set below replaces any that a boid got when it was added.
        KSResetRand();
        for (const auto& [position, v] : boids) {
            Boid* b = f->addBoid();
            // With a size of zero, the corner and the centre of the rectangle are the same point,
            // so the given position holds for either.
            b->setRect(KSRect{position, {0, 0}});
            b->setV(v);
        }
        return f;
    }
};

} // namespace

TEST_F(BoidsTest, SeesOnlyWhatIsInFrontAndNear) {
    auto f = flock({1000, 1000}, {{{100, 100}, {10, 0}},
                                  {{150, 100}, {0, 0}},
                                  {{50, 100}, {0, 0}},
                                  {{100, 150}, {0, 0}},
                                  {{300, 130}, {0, 0}},
                                  {{100, 100}, {0, 0}}});
    // This boid flies right from (100, 100). Measured by the dot product of its velocity and the
    // offset to the other boid, ahead gives 500, behind -500 and beside 0; zero does not count as
    // in front.
    const Boid& b = *f->boids()[0];
    EXPECT_TRUE(b.see(*f->boids()[1], 100)) << "ahead";
    EXPECT_FALSE(b.see(*f->boids()[2], 100)) << "behind";
    EXPECT_FALSE(b.see(*f->boids()[3], 100)) << "beside, at right angles";
    // The offset is (200, 30), about 202 pixels long, so a view distance of 100 leaves this boid
    // out and 300 takes it in.
    EXPECT_FALSE(b.see(*f->boids()[4], 100)) << "ahead, beyond the view distance";
    EXPECT_TRUE(b.see(*f->boids()[4], 300));
    EXPECT_FALSE(b.see(*f->boids()[5], 100)) << "on the same spot";
    EXPECT_FALSE(f->boids()[1]->see(b, 100)) << "a boid without velocity has no front";
}

TEST_F(BoidsTest, RulesForOneBoidAndAnotherAhead) {
    auto f = flock({1000, 1000}, {{{100, 100}, {10, 0}}, {{150, 100}, {0, 10}}});
    f->setDistances(100, 100);
    const Boid& b = *f->boids()[0];
    // One visible neighbour is its own centre, so x is (150 - 100) / 100 = 0.5.
    EXPECT_NEAR(f->cohesionFor(b).x, 0.5f, 1e-6) << "a hundredth of the way to the others' centre";
    EXPECT_FLOAT_EQ(f->cohesionFor(b).y, 0.0f);
    EXPECT_EQ(f->separationFor(b), KSMakePoint(-50, 0)) << "away from the one within min_distance";
    // The rule works on the difference of the two velocities: (0 - 10) / 8 = -1.25 and (10 - 0) /
    // 8 = 1.25.
    EXPECT_EQ(f->alignmentFor(b), KSMakePoint(-1.25f, 1.25f)) << "an eighth of the way to their velocity";
    // The neighbour is 50 pixels away: no longer too close with a minimum of 10, though still
    // within the view distance.
    f->setDistances(10, 100);
    EXPECT_EQ(f->separationFor(b), KSZeroPoint);
    const Boid& behind = *f->boids()[1]; // flies down, the other is beside it
    // A boid that sees nobody gets zero vectors, not an average over no neighbours.
    EXPECT_EQ(f->cohesionFor(behind), KSZeroPoint);
    EXPECT_EQ(f->alignmentFor(behind), KSZeroPoint);
}

// Outside the rectangle a boid is pushed back by 50 pixels a second per frame, on each axis.
TEST_F(BoidsTest, BoundsPushBackIntoTheRectangle) {
    // (-3, 300) is outside on both axes and is pushed on both. Positions exactly on an edge, such
    // as (0, 100) and (200, 0), count as inside.
    struct Case {
        KSPoint position;
        KSPoint push;
    } cases[] = {{{-1, 50}, {50, 0}},    {{201, 50}, {-50, 0}}, {{50, -5}, {0, 50}}, {{50, 101}, {0, -50}},
                 {{-3, 300}, {50, -50}}, {{0, 100}, {0, 0}},    {{200, 0}, {0, 0}}};
    for (const Case& c : cases) {
        auto f = flock({200, 100}, {{c.position, {0, 0}}});
        EXPECT_EQ(f->boundingFor(*f->boids()[0]), c.push) << c.position.x << "," << c.position.y;
    }
    // The flock's own position does not move the bounds: they are its rectangle on screen.
    auto placed = flock({200, 100}, {{{-10, 50}, {0, 0}}});
    placed->setRect(KSMakeRect(300, 300, 200, 100));
    EXPECT_EQ(placed->boundingFor(*placed->boids()[0]), KSMakePoint(50, 0));

    // Left of the rectangle, a boid gains 50 a frame (no speed limits in the way) until it is back.
    auto f = flock({200, 100}, {{{-20, 50}, {0, 0}}});
    f->setSpeedLimits(0, 1000);
    // With these weights at zero, the push from the bounds is what changes the velocity.
    f->setWeights(0, 0, 0);
    Boid& b = *f->boids()[0];
    // The new velocity already moves the boid in the same frame: -20 + 50 × 0.1 = -15, then -15 +
    // 100 × 0.1 = -5, then -5 + 150 × 0.1 = 10. That is inside, so the fourth frame adds no push.
    f->frame(0.1f);
    EXPECT_EQ(b.v(), KSMakePoint(50, 0));
    EXPECT_FLOAT_EQ(b.rect().origin.x, -15.0f);
    f->frame(0.1f);
    EXPECT_EQ(b.v(), KSMakePoint(100, 0));
    f->frame(0.1f);
    EXPECT_EQ(b.v(), KSMakePoint(150, 0));
    EXPECT_GT(b.rect().origin.x, 0.0f);
    f->frame(0.1f);
    EXPECT_EQ(b.v(), KSMakePoint(150, 0)) << "inside: no more push";
}

TEST_F(BoidsTest, SpeedStaysBetweenItsLimits) {
    // Too fast: down to the ceiling, same direction.
    auto fast = flock({1000, 1000}, {{{500, 500}, {600, 800}}});
    fast->setSpeedLimits(100, 500);
    // (600, 800) is 1000 long, so a ceiling of 500 halves both components.
    EXPECT_NEAR(fast->steer(*fast->boids()[0]).x, 300.0f, 1e-3);
    EXPECT_NEAR(fast->steer(*fast->boids()[0]).y, 400.0f, 1e-3);

    // Too slow: 10 % faster each frame until it reaches the floor.
    auto slow = flock({1000, 1000}, {{{500, 500}, {0, 20}}});
    slow->setSpeedLimits(100, 500);
    Boid& b = *slow->boids()[0];
    int frames = 0;
    float expected = 20.0f;
    // The cap of 100 frames ends the loop if the speed never reaches the floor. Normally it ends
    // after frame 17: 20 × 1.1^16 is about 91.9 and 20 × 1.1^17 about 101.1.
    while (KSLength(b.v()) < 100.0f && frames < 100) {
        slow->frame(1.0f / 60.0f);
        expected *= 1.1f;
        ++frames;
        ASSERT_NEAR(b.v().y, expected, 1e-3) << "frame " << frames;
    }
    EXPECT_EQ(frames, 17) << "20 × 1.1^17 is the first past 100";
    slow->frame(1.0f / 60.0f);
    EXPECT_NEAR(b.v().y, expected, 1e-3) << "at the floor it keeps its speed";
}

TEST_F(BoidsTest, FlockFromAttributesWithRandomVelocities) {
    write("birds/bird.sprite.xml", R"(<sprite w="12" h="8"><animation name="default"/></sprite>)");
    // Two draws for each of three boids. Loading the scene must draw the same six numbers, so
    // nothing may use the generator in between.
    const std::vector<int> r = freshDraws(6);
    auto scene = sceneFrom(R"(<scene><boids name="flock" w="400" h="200" filename="birds/bird.sprite.xml"
        count="3" min_speed="20" max_speed="80" min_distance="5" vis_distance="60" cohesion_k="2"
        separation_k="3" alignment_k="0.5"/></scene>)");
    auto* f = dynamic_cast<Boids*>(scene->getChildByName("flock"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->boids().size(), 3u);
    EXPECT_EQ(f->children().size(), 3u);
    EXPECT_FLOAT_EQ(f->minSpeed(), 20.0f);
    EXPECT_FLOAT_EQ(f->maxSpeed(), 80.0f);
    for (std::size_t i = 0; i < 3; ++i) {
        const Boid& b = *f->boids()[i];
        // x takes the first draw of the pair and y the second, each brought into the range -50 to
        // 49: a draw of 130 gives 130 % 100 - 50 = -20.
        EXPECT_EQ(b.v(), KSMakePoint(static_cast<float>(r[2 * i] % 100 - 50),
                                     static_cast<float>(r[2 * i + 1] % 100 - 50)))
            << "boid " << i;
        EXPECT_EQ(b.rect().size, KSMakeSize(12, 8)) << "made from the sprite file";
    }
}

TEST_F(BoidsTest, TurnsToFaceItsHeading) {
    const float pi = std::numbers::pi_v<float>;
    // Heading is zero when flying left and grows clockwise on screen, where y points down: up is
    // pi / 2, right is pi, down is 3 pi / 2. It is kept from zero to below 2 pi, so down-left
    // gives 7 pi / 4 and not -pi / 4.
    struct Case {
        KSPoint v;
        float heading;
    } cases[] = {{{-1, 0}, 0},         {{0, -1}, pi / 2},     {{1, 0}, pi},          {{0, 1}, 3 * pi / 2},
                 {{1, 1}, 5 * pi / 4}, {{1, -1}, 3 * pi / 4}, {{-1, 1}, 7 * pi / 4}, {{-1, -1}, pi / 4}};
    for (const Case& c : cases) {
        auto b = DisplayObject::make<Boid>();
        b->setV(c.v);
        // Heading is brought up to date by a frame, and one of zero length is enough.
        b->frame(0.0f);
        EXPECT_NEAR(b->heading(), c.heading, 1e-5) << c.v.x << "," << c.v.y;
    }
}
