// Checks every sound the build put into the game root: it exists, decodes, has the right shape
// and length, sits at its loudness, never clips, and (music) loops without a seam.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Dsp.h"
#include "Loudness.h"
#include "OggReader.h"
#include "Recipe.h"
#include "RecipeParser.h"

namespace sfx {
namespace {

// soft: small and frequent (interface, a ball's steps and landing); event: what happens in play.
enum class Category { soft, event, jingle, music };

struct Expected {
    const char* name;
    Category category;
};

// The loudness each kind of sound may have (see docs/sound.md): small frequent sounds are the
// quietest, music sits under the game's events, jingles are a touch louder.
struct Window {
    double min_loudness, max_loudness, min_seconds, max_seconds;
};
Window windowFor(Category c) {
    switch (c) {
    case Category::soft:
        return {-32.0, -23.0, 0.05, 0.5};
    case Category::event:
        return {-22.5, -17.5, 0.1, 2.0};
    case Category::jingle:
        return {-22.5, -17.0, 1.5, 4.0};
    case Category::music:
        return {-27.5, -24.5, 60.0, 120.0};
    }
    return {};
}

const Expected SOUNDS[] = {
    {"button_click", Category::soft},   {"select", Category::soft},
    {"move_step", Category::soft},      {"popup_open", Category::soft},
    {"popup_close", Category::soft},    {"land", Category::soft},
    {"line_removed", Category::event},  {"cascade1", Category::event},
    {"cascade2", Category::event},      {"cascade3", Category::event},
    {"cascade4", Category::event},      {"cascade5", Category::event},
    {"big_removal", Category::event},   {"plate_cleared", Category::event},
    {"lock_opened", Category::event},   {"explosion", Category::event},
    {"rocket", Category::event},        {"freeze", Category::event},
    {"color_remover", Category::event}, {"coin", Category::event},
    {"purchase", Category::event},      {"pop", Category::soft},
    {"score_tick", Category::soft},     {"stone", Category::event},
    {"explosion_big", Category::event}, {"win", Category::jingle},
    {"lose", Category::jingle},         {"achievement", Category::jingle},
    {"menu", Category::music},          {"game0", Category::music},
    {"game1", Category::music},         {"game2", Category::music},
    {"game3", Category::music},         {"challenge", Category::music},
};

std::string folder(Category c) {
    return c == Category::music ? "music" : "sfx";
}

class StagedSound : public ::testing::TestWithParam<Expected> {};

TEST_P(StagedSound, IsWellFormed) {
    const Expected& e = GetParam();
    const std::string path =
        std::string(QM_STAGE_DIR) + "/data/" + folder(e.category) + "/" + e.name + ".ogg";
    auto decoded = readOggVorbis(path);
    ASSERT_TRUE(decoded.has_value()) << path << " is missing or does not decode";
    const AudioBuffer& a = decoded->audio;
    const bool music = e.category == Category::music;
    const Window w = windowFor(e.category);

    EXPECT_EQ(decoded->rate, SAMPLE_RATE);
    if (music) {
        EXPECT_EQ(a.channels(), 2);
    } else {
        EXPECT_TRUE(a.channels() == 1 || a.channels() == 2);
    }
    const double seconds = static_cast<double>(a.frames()) / SAMPLE_RATE;
    EXPECT_GE(seconds, w.min_seconds);
    EXPECT_LE(seconds, w.max_seconds);

    EXPECT_LT(gainToDb(peak(a)), -1.0) << "clips or nearly so";
    for (int c = 0; c < a.channels(); ++c) {
        double mean = 0.0;
        for (std::size_t i = 0; i < a.frames(); ++i)
            mean += a.at(c, i);
        EXPECT_LT(std::fabs(mean / static_cast<double>(a.frames())), 0.002) << "DC offset in channel " << c;
    }

    const double loudness = music ? integratedLoudness(a, true) : momentaryMaxLoudness(a);
    EXPECT_GE(loudness, w.min_loudness);
    EXPECT_LE(loudness, w.max_loudness);

    // The file is what its recipe asks for.
    std::string error;
    auto recipe = loadRecipe(
        std::string(QM_SOUND_RECIPES) + "/" + folder(e.category) + "/" + e.name + ".sound", &error);
    ASSERT_TRUE(recipe.has_value()) << error;
    EXPECT_NEAR(loudness, recipe->loudness, 0.75);
    if (!music) {
        EXPECT_EQ(a.frames(), static_cast<std::size_t>(secondsToFrames(recipe->length)));
    }

    for (int c = 0; c < a.channels(); ++c) {
        const float* d = a.data(c);
        const std::size_t n = a.frames();
        if (!music) { // starts and ends in silence: no click when it starts or stops
            EXPECT_LT(std::fabs(d[0]), 0.01) << "channel " << c;
            EXPECT_LT(std::fabs(d[n - 1]), 0.01) << "channel " << c;
            continue;
        }
        // The loop's last sample leads into its first like any two neighbours in the file.
        std::vector<float> steps(n - 1);
        for (std::size_t i = 1; i < n; ++i)
            steps[i - 1] = std::fabs(d[i] - d[i - 1]);
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000),
                         steps.end());
        const float typical_large = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::fabs(d[0] - d[n - 1]), typical_large) << "jump at the loop seam, channel " << c;
        // Nor does its level change at the seam more than it does from one moment to the next
        // anywhere else in the piece (adjacent 100 ms windows, compared every 10 ms), and neither
        // side is silent.
        std::vector<double> prefix(n + 1, 0.0);
        for (std::size_t i = 0; i < n; ++i)
            prefix[i + 1] = prefix[i] + static_cast<double>(d[i]) * d[i];
        const std::size_t span = static_cast<std::size_t>(secondsToFrames(0.1));
        auto levelDb = [&](std::size_t from) {
            return 10.0 *
                   std::log10((prefix[from + span] - prefix[from]) / static_cast<double>(span) + 1e-20);
        };
        double largest_change = 0.0;
        for (std::size_t at = span; at + span <= n; at += span / 10)
            largest_change = std::max(largest_change, std::fabs(levelDb(at) - levelDb(at - span)));
        const double end = levelDb(n - span), start = levelDb(0);
        EXPECT_GT(std::min(end, start), -50.0) << "near silence at the seam, channel " << c;
        EXPECT_LE(std::fabs(end - start), largest_change) << "level jumps at the seam, channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Data, StagedSound, ::testing::ValuesIn(SOUNDS),
                         [](const ::testing::TestParamInfo<Expected>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace sfx
