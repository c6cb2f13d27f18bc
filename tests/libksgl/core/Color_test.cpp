/*
 * Checks the colour helpers on packed 32-bit values with alpha in the top byte, then red, green
 * and blue. The cases go from single channels and the red/blue exchange to text forms, blending
 * and multiplying. Blending and multiplying turn channels into fractions and truncate on the way
 * back, so the tests pin exact integers: a rounding change of one step in a channel fails here.
 */
#include "core/Color.h"

#include <gtest/gtest.h>

// The four bytes all differ, so a getter that shifts by the wrong amount cannot pass by luck.
TEST(Color, ChannelsOfPackedValue) {
    Color c = KSMakeColor(0x80FF2001u);
    EXPECT_EQ(KSColorAlpha(c), 0x80);
    EXPECT_EQ(KSColorRed(c), 0xFF);
    EXPECT_EQ(KSColorGreen(c), 0x20);
    EXPECT_EQ(KSColorBlue(c), 0x01);
}

// Alpha and green stay in place while the outer two colour bytes trade: 0x80FF0000 becomes
// 0x800000FF. The array form rewrites the pixels in place.
TEST(Color, RGBAExchangesRedAndBlue) {
    EXPECT_EQ(KSColorRGBA(KSMakeColor(0x11223344u)), 0x11443322u);
    std::uint32_t pixels[] = {0xFF0000FFu, 0x80FF0000u};
    KSConvertARGB2RGBA(pixels, 2);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0x800000FFu);
}

TEST(Color, EveryChannelSurvivesTheRoundTripThroughAFraction) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(KSFractionChannel(KSChannelFraction(static_cast<Channel>(c))), c);
    }
    // The fraction for 255 lies slightly above 1, which keeps truncation from losing a step on the
    // way back. Code that needs a fraction of at most 1 has to clamp it.
    EXPECT_GT(KSChannelFraction(255), 1.0);
}

TEST(Color, TextForms) {
    struct Case {
        const char* text;
        std::uint32_t rep;
    } cases[] = {
        {"ff000080", 0x80FF0000u},                             // alpha written last, stored on top
        {"00ff00", 0xFF00FF00u},                               // six digits: opaque
        {"00FF00", 0xFF00FF00u},     {"abc", 0xFFFFFFFFu},     // too short: opaque white
        {"", 0xFFFFFFFFu},           {"#ff0000", 0xFF0FF000u}, // '#' reads as 0, so every pair shifts
        {"1234567", 0xFF123456u},                              // seven characters: still opaque
        {"11223344ff", 0x44112233u},                           // characters after the eighth are ignored
        {"zz00gg", 0xFF000000u},                               // non-digits count as 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSMakeColorFromCString(c.text).rep, c.rep) << c.text;
    }
    EXPECT_EQ(from_hex('0'), 0);
    EXPECT_EQ(from_hex('9'), 9);
    EXPECT_EQ(from_hex('a'), 10);
    EXPECT_EQ(from_hex('F'), 15);
    EXPECT_EQ(from_hex('g'), 0);
}

// The text puts alpha last, as the parser expects: 0x7F10A0FF is written as 10a0ff7f.
TEST(Color, DescriptionReadsBackAsTheSameColour) {
    Color c = KSMakeColor(0x7F10A0FFu);
    EXPECT_EQ(KSDescription(c), "10a0ff7f");
    EXPECT_EQ(KSMakeColorFromCString(KSDescription(c)), c);
}

// All 36 ordered pairs are tried, so channels that rise, fall and stay equal are covered.
TEST(Color, LerpEndsAreExact) {
    const std::uint32_t samples[] = {0x00000000u, 0xFFFFFFFFu, 0x80FF2001u,
                                     0x12345678u, 0xFEDCBA98u, 0x01010101u};
    for (std::uint32_t a : samples) {
        for (std::uint32_t b : samples) {
            EXPECT_EQ(KSLerpColor(KSMakeColor(a), KSMakeColor(b), 0.0f).rep, a);
            EXPECT_EQ(KSLerpColor(KSMakeColor(a), KSMakeColor(b), 1.0f).rep, b);
        }
    }
}

TEST(Color, LerpMidpointTruncates) {
    // Halfway from 0 to 255 is 127.5, truncated to 127 (the factor sits just above 1/255).
    EXPECT_EQ(KSLerpColor(KSMakeColor(0x00000000u), KSMakeColor(0xFFFFFFFFu), 0.5f).rep, 0x7F7F7F7Fu);
    // From 100 to 200 at a quarter: 125.
    EXPECT_EQ(KSColorRed(KSLerpColor(KSMakeColor(0xFF640000u), KSMakeColor(0xFFC80000u), 0.25f)), 125);
}

// The step changes all four channels at once and gives 253 samples, the last being 0xFEF8F2E4; the
// bound ends the loop before the counter can wrap.
TEST(Color, MultiplyByOpaqueWhiteIsIdentity) {
    for (std::uint32_t rep = 0; rep < 0xFFFFFFFFu - 0x01010101u; rep += 0x01030507u) {
        EXPECT_EQ(KSMultColors(KSMakeColor(rep), KSMakeColor(0xFFFFFFFFu)).rep, rep);
        EXPECT_EQ(KSMultColors(KSMakeColor(0xFFFFFFFFu), KSMakeColor(rep)).rep, rep);
    }
}

TEST(Color, MultiplyModulatesPerChannel) {
    // 0x80 × 0x80: 0.50196 × 0.50196 × 255 = 64.25 → 64.
    EXPECT_EQ(KSMultColors(KSMakeColor(0x80808080u), KSMakeColor(0x80808080u)).rep, 0x40404040u);
    EXPECT_EQ(KSMultColors(KSMakeColor(0xFF00FF00u), KSMakeColor(0xFFFFFFFFu)).rep, 0xFF00FF00u);
    // Red times green shares no colour channel, so only the opaque alpha is left.
    EXPECT_EQ(KSMultColors(KSMakeColor(0xFFFF0000u), KSMakeColor(0xFF00FF00u)).rep, 0xFF000000u);
}
