#include "ColourVision.h"

#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "Picture.h"

TEST(ArtColourVision, Ciede2000MatchesThePublishedTestPairs) {
    // Pairs 1, 7, 17 and 25 of the test data of Sharma, Wu and Dalal (2005).
    struct Case {
        Lab a, b;
        double expected;
    };
    const Case cases[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(deltaE2000(c.a, c.b), c.expected, 1e-4);
        EXPECT_NEAR(deltaE2000(c.b, c.a), c.expected, 1e-4);
    }
}

TEST(ArtColourVision, SimulationKeepsGreysAndMergesConfusedColours) {
    for (const Vision v : {Vision::protanopia, Vision::deuteranopia, Vision::tritanopia}) {
        for (const std::uint32_t grey : {0x000000u, 0x808080u, 0xFFFFFFu}) {
            const std::uint32_t seen = simulateVision(grey, v);
            for (int shift : {0, 8, 16}) {
                EXPECT_NEAR(static_cast<int>((seen >> shift) & 0xFF),
                            static_cast<int>((grey >> shift) & 0xFF), 1)
                    << visionName(v);
            }
        }
    }
    // A red and an olive green that normal vision tells apart easily fall close together for the red-green
    // dichromacies, and stay apart for tritanopia.
    const std::vector<std::uint32_t> pair = {0xC0392Bu, 0x6F8F1Fu};
    const double normal = closestPair(pair, Vision::normal).difference;
    EXPECT_GT(normal, 30);
    EXPECT_LT(closestPair(pair, Vision::protanopia).difference, normal / 2);
    EXPECT_LT(closestPair(pair, Vision::deuteranopia).difference, normal / 2);
    EXPECT_GT(closestPair(pair, Vision::tritanopia).difference, normal / 2);
}

// The seven plain balls must stay apart for normal vision and the three common dichromacies. Each ball's
// colour is taken from the built picture as the player sees it: the mean of its body between the symbol
// and the outline, shading and highlight included. The symbols tell the balls apart too; this checks
// that the colours alone already do.
TEST(ArtColourVision, PlainBallsStayApartForEveryKindOfVision) {
    std::vector<std::uint32_t> colours;
    for (const char c : std::string("1234567")) {
        const std::string name = std::string("data/gfx/balls/") + c + ".png";
        const auto p = loadPicture((art_test::stageDir() / name).string());
        ASSERT_TRUE(p) << name;
        colours.push_back(meanRingColour(*p, 28, 27, 14, 19));
    }
    constexpr double MINIMUM = 15.0;
    for (const Vision v : {Vision::normal, Vision::protanopia, Vision::deuteranopia, Vision::tritanopia}) {
        const PairDifference closest = closestPair(colours, v);
        EXPECT_GE(closest.difference, MINIMUM)
            << visionName(v) << ": balls " << closest.first + 1 << " and " << closest.second + 1;
        std::printf("%-13s closest pair: balls %zu and %zu, CIEDE2000 %.1f\n",
                    std::string(visionName(v)).c_str(), closest.first + 1, closest.second + 1,
                    closest.difference);
    }
}
