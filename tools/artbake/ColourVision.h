#pragma once
// Colour-vision checks for the art: simulation of the three common dichromacies and a perceptual
// colour difference, so that the ball colours can be shown to stay apart for colour-blind players.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

enum class Vision { normal, protanopia, deuteranopia, tritanopia };

// The name used on the command line and in reports ("normal", "protanopia", ...).
std::string_view visionName(Vision vision);

// How an sRGB colour (0xRRGGBB, alpha ignored) looks to a dichromat: the full-severity matrices of
// Machado, Oliveira and Fernandes (2009), applied in linear RGB. Normal vision returns the colour.
std::uint32_t simulateVision(std::uint32_t rgb, Vision vision);

struct Lab {
    double l = 0;
    double a = 0;
    double b = 0;
};

// CIE L*a*b* (D65 white) of an sRGB colour.
Lab labFromRgb(std::uint32_t rgb);

// The CIEDE2000 colour difference (kL = kC = kH = 1).
double deltaE2000(const Lab& x, const Lab& y);

struct PairDifference {
    std::size_t first = 0; // indexes into the colour list
    std::size_t second = 0;
    double difference = 0;
};

// The closest pair of the colours as seen with the given vision (at least two colours needed).
PairDifference closestPair(const std::vector<std::uint32_t>& colours, Vision vision);
