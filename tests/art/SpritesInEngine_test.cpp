// The shipped sprite files as the engine runs them: loaded by the engine's sprites from the built game
// root, switched between states and advanced frame by frame, and drawn on the software device.

#include "scene/Sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/Director.h"
#include "core/KSObject.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"

namespace {
constexpr float STEP = 1.0f / 60.0f;
constexpr const char* BALLS = "123456789abcdefghijk";

class SpritesInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Director::shutdown();
        Director::setBaseDataPath(std::string(QM_STAGE_DIR) + "/");
        Director::setSize(KSMakeSize(96, 96));
        Director::openOffscreenWindow(KSMakeSize(96, 96));
    }
    void TearDown() override { Director::shutdown(); }

    static Ref<Sprite> load(const std::string& file) {
        auto sprite = DisplayObject::make<Sprite>();
        sprite->initWithRect(KSMakeRect(20, 20, 56, 56), file);
        return sprite;
    }

    // Advances the sprite by whole frames for `seconds` and answers when (in seconds) it first showed
    // "default" again, or -1 when it never did.
    static float runUntilDefault(Sprite& sprite, float seconds) {
        Director::render()->begin();
        float returned = -1;
        for (float t = STEP; t <= seconds + STEP / 2; t += STEP) {
            sprite.frame(STEP);
            if (returned < 0 && sprite.state() == "default") {
                returned = t;
            }
        }
        Director::render()->end();
        return returned;
    }

    // The sprite drawn alone at (20, 20) on a black frame: the bounds of what it covers
    // (left, top, right, bottom; all -1 when nothing) and the frame's pixels.
    struct Drawn {
        int left = -1, top = -1, right = -1, bottom = -1;
        int covered = 0;
        std::vector<std::uint32_t> pixels;
    };
    static bool black(std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 24; }
    static bool golden(std::uint32_t p) {
        const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        return r > 200 && g > 140 && b < 120 && r - b > 110;
    }
    // The mean colour of what is drawn (red, green, blue).
    static std::array<double, 3> meanColour(const Drawn& d) {
        std::array<double, 3> sum = {0, 0, 0};
        int n = 0;
        for (const std::uint32_t p : d.pixels) {
            if (!black(p)) {
                sum[0] += (p >> 16) & 0xFF;
                sum[1] += (p >> 8) & 0xFF;
                sum[2] += p & 0xFF;
                ++n;
            }
        }
        for (double& c : sum) {
            c /= n > 0 ? n : 1;
        }
        return sum;
    }
    // Pixels golden in `now` where `before` showed only the ground.
    static int newlyGolden(const Drawn& before, const Drawn& now) {
        int n = 0;
        for (std::size_t i = 0; i < now.pixels.size() && i < before.pixels.size(); ++i) {
            n += black(before.pixels[i]) && golden(now.pixels[i]) ? 1 : 0;
        }
        return n;
    }
    static Drawn draw(Sprite& sprite) {
        Director::render()->begin();
        Director::render()->setImageData(nullptr);
        Director::render()->setColor(KSMakeColor(0xFF000000u));
        Director::render()->drawRect(KSMakeRect(0, 0, 96, 96));
        Director::render()->setColor(KSMakeColor(0xFFFFFFFFu));
        sprite.frame(0);
        Director::render()->end();
        int w = 0, h = 0;
        Drawn d;
        if (!Director::device()->readFrame(d.pixels, w, h)) {
            ADD_FAILURE() << "nothing to read";
            return d;
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (black(d.pixels[static_cast<std::size_t>(y * w + x)])) {
                    continue;
                }
                ++d.covered;
                d.left = d.left < 0 ? x : std::min(d.left, x);
                d.right = std::max(d.right, x);
                d.top = d.top < 0 ? y : std::min(d.top, y);
                d.bottom = std::max(d.bottom, y);
            }
        }
        return d;
    }
};
} // namespace

TEST_F(SpritesInEngine, BallStatesLastAsTheGameExpects) {
    for (const char c : std::string(BALLS)) {
        const std::string file = std::string("data/gfx/balls/") + c + ".sprite.xml";
        SCOPED_TRACE(file);
        auto sprite = load(file);
        ASSERT_EQ(sprite->state(), "default");
        // A new ball waits for its turn, however long it takes; only "grow" turns it into a ball.
        for (const char* state : {"new", "selected", "moving", "hint"}) {
            sprite->setState(state);
            EXPECT_LT(runUntilDefault(*sprite, 3.0f), 0) << state << " must last until the game switches it";
            EXPECT_EQ(sprite->state(), state);
        }
        sprite->setState("grow");
        const float grown = runUntilDefault(*sprite, 1.0f);
        EXPECT_GE(grown, 0.25f);
        EXPECT_LE(grown, 0.42f);
        sprite->setState("mouseover");
        const float hovered = runUntilDefault(*sprite, 1.0f);
        EXPECT_GT(hovered, 0.1f);
        EXPECT_LE(hovered, 0.52f);
    }
}

TEST_F(SpritesInEngine, BallStatesLookDifferent) {
    for (const char c : std::string(BALLS)) {
        const std::string file = std::string("data/gfx/balls/") + c + ".sprite.xml";
        SCOPED_TRACE(file);
        auto sprite = load(file);
        const Drawn rest = draw(*sprite);
        ASSERT_GT(rest.covered, 900) << "the ball is not drawn";
        // The preview of a new ball is small.
        sprite->setState("new");
        const Drawn preview = draw(*sprite);
        EXPECT_GT(preview.covered, 100);
        EXPECT_LT(preview.covered, rest.covered / 3);
        // Selected, it bounces: at the top of the bounce it stands higher than at rest.
        sprite->setState("selected");
        runUntilDefault(*sprite, 0.32f);
        const Drawn up = draw(*sprite);
        EXPECT_LE(up.top, rest.top - 4);
        // ... in its own colours: nothing of its shadow's animation tints it (the chameleon changes its
        // colour on purpose).
        const auto rest_colour = meanColour(rest);
        const auto up_colour = meanColour(up);
        for (int c = 0; c < 3 && file != "data/gfx/balls/8.sprite.xml"; ++c) {
            EXPECT_NEAR(up_colour[static_cast<std::size_t>(c)], rest_colour[static_cast<std::size_t>(c)],
                        12.0)
                << "channel " << c;
        }
        // The hint hops higher still and shows a golden halo.
        sprite->setState("hint");
        runUntilDefault(*sprite, 0.4f);
        const Drawn hint = draw(*sprite);
        EXPECT_LE(hint.top, rest.top - 8);
        EXPECT_GT(newlyGolden(rest, hint), 60);
    }
}

TEST_F(SpritesInEngine, CellsKeepTheirLookAndHideTheirHighlight) {
    auto cell = load("data/gfx/board/grid.sprite.xml");
    DisplayObject* highlight = cell->getChildByName("highlight");
    ASSERT_NE(highlight, nullptr);
    EXPECT_FALSE(highlight->visible());
    for (const char* state : {"plate1", "plate2", "none"}) {
        cell->setState(state);
        EXPECT_LT(runUntilDefault(*cell, 2.0f), 0) << state << " must last until the game switches it";
        EXPECT_EQ(cell->state(), state);
        EXPECT_FALSE(highlight->visible());
    }
}
