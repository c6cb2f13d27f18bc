/*
 * Converts, blends, multiplies and parses packed colours. The arithmetic splits a colour into
 * channels, works on each as a double fraction and packs the truncated results again.
 */
#include "core/Color.h"

#include <cstdio>

// Red and blue trade places, so a second pass restores the pixels: 0xFF102030 becomes 0xFF302010
// and back.
void KSConvertARGB2RGBA(std::uint32_t* pixels, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = KSColorRGBA(Color{pixels[i]});
    }
}

namespace {
std::uint32_t pack(Channel a, Channel r, Channel g, Channel b) {
    return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | std::uint32_t{b};
}

// Halfway from 0 to 255 gives 127, as 127.5 is truncated. Results above 1 stop at 255, but
// negative ones wrap: f = -0.5 on the same pair gives -127, stored as 129.
Channel lerpChannel(Channel a, Channel b, float f) {
    double fa = KSChannelFraction(a);
    double fb = KSChannelFraction(b);
    return KSFractionChannel(fa + f * (fb - fa));
}

Channel multChannel(Channel a, Channel b) {
    return KSFractionChannel(KSChannelFraction(a) * KSChannelFraction(b));
}
} // namespace

Color KSLerpColor(Color ca, Color cb, float f) {
    return Color{pack(lerpChannel(KSColorAlpha(ca), KSColorAlpha(cb), f),
                      lerpChannel(KSColorRed(ca), KSColorRed(cb), f),
                      lerpChannel(KSColorGreen(ca), KSColorGreen(cb), f),
                      lerpChannel(KSColorBlue(ca), KSColorBlue(cb), f))};
}

Color KSMultColors(Color ca, Color cb) {
    return Color{
        pack(multChannel(KSColorAlpha(ca), KSColorAlpha(cb)), multChannel(KSColorRed(ca), KSColorRed(cb)),
             multChannel(KSColorGreen(ca), KSColorGreen(cb)), multChannel(KSColorBlue(ca), KSColorBlue(cb)))};
}

// '0' has no case of its own and reaches the final return.
int from_hex(char c) {
    if (c >= '1' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 0;
}

Color KSMakeColorFromCString(std::string_view text) {
    if (text.size() < 6) {
        return Color{0xFFFFFFFFu};
    }
    auto byte_at = [&](std::size_t i) {
        return static_cast<Channel>(from_hex(text[i]) * 16 + from_hex(text[i + 1]));
    };
    // With seven characters the last one is ignored and alpha is 255.
    Channel alpha = text.size() >= 8 ? byte_at(6) : Channel{255};
    return Color{pack(alpha, byte_at(0), byte_at(2), byte_at(4))};
}

std::string KSDescription(Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", KSColorRed(c), KSColorGreen(c), KSColorBlue(c),
                  KSColorAlpha(c));
    return text;
}
