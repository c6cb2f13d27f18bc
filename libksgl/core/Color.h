#pragma once
// Packed 32-bit colour 0xAARRGGBB, the format of vertex colours, texels and bitmap pixels alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using Channel = std::uint8_t;

struct Color {
    std::uint32_t rep = 0;
    bool operator==(const Color&) const = default;
};

constexpr Color KSMakeColor(std::uint32_t rep) {
    return Color{rep};
}
constexpr Channel KSColorAlpha(Color c) {
    return static_cast<Channel>(c.rep >> 24);
}
constexpr Channel KSColorRed(Color c) {
    return static_cast<Channel>(c.rep >> 16);
}
constexpr Channel KSColorGreen(Color c) {
    return static_cast<Channel>(c.rep >> 8);
}
constexpr Channel KSColorBlue(Color c) {
    return static_cast<Channel>(c.rep);
}

// The packed value with red and blue exchanged: in little-endian memory the bytes read R, G, B, A.
constexpr std::uint32_t KSColorRGBA(Color c) {
    return (c.rep & 0xFF00FF00u) | ((c.rep >> 16) & 0xFFu) | ((c.rep & 0xFFu) << 16);
}

// Applies the KSColorRGBA exchange in place to `count` pixels.
void KSConvertARGB2RGBA(std::uint32_t* pixels, std::size_t count);

// The fraction of one channel: the channel times the single-precision number nearest 1/255, which lies
// slightly above 1/255. The arithmetic runs in double precision, where that excess survives, so every
// channel converts back to itself (255 gives a fraction just above 1) and blends end exactly on their
// end colours.
constexpr double KS_CHANNEL_TO_FRACTION = static_cast<double>(0.003921568859368563f);

constexpr double KSChannelFraction(Channel c) {
    return static_cast<double>(c) * KS_CHANNEL_TO_FRACTION;
}

// 255 above 1, otherwise v × 255 truncated towards zero, low 8 bits kept.
constexpr Channel KSFractionChannel(double v) {
    if (v > 1.0) {
        return 255;
    }
    return static_cast<Channel>(static_cast<std::int32_t>(v * 255.0) & 0xFF);
}

// Per-channel blend from ca (f = 0) to cb (f = 1); f is not clamped.
Color KSLerpColor(Color ca, Color cb, float f);
// Per-channel product (modulation); opaque white is the identity.
Color KSMultColors(Color ca, Color cb);

// The value 0–15 of one hexadecimal digit; any other character counts as 0.
int from_hex(char c);

// Colour from text "RRGGBB" or "RRGGBBAA" (no prefix). Shorter than 6 characters: opaque white.
Color KSMakeColorFromCString(std::string_view text);

// "RRGGBBAA", the form KSMakeColorFromCString reads.
std::string KSDescription(Color c);
