#pragma once
// A struck bar, bell or block as a sum of decaying partials (modal synthesis). The partials'
// frequency ratios give the material its colour: a tuned wooden bar, a glass chime, a bell.

#include <optional>
#include <string>
#include <vector>

namespace sfx {

struct Mode {
    double ratio = 1.0; // frequency relative to the note
    double level = 1.0; // amplitude at a full-strength hit
    double decay = 1.0; // seconds to fall by 60 dB, relative to the instrument's decay
};

// Named sets of partials: "marimba", "wood", "glass", "bell", "kalimba", "vibes".
std::optional<std::vector<Mode>> malletPreset(const std::string& name);

class Mallet {
public:
    // `decay`: seconds of the first partial; `hardness` 0 … 1: a soft mallet excites the upper
    // partials less; `velocity` 0 … 1 does the same, a little.
    Mallet(double frequency, const std::vector<Mode>& modes, double decay, double hardness, double velocity);

    float next();
    double naturalLength() const { return length_; }

private:
    struct Resonator {
        double c;      // 2·r·cos(w)
        double r2;     // r²
        double y1, y2; // last two outputs
    };
    std::vector<Resonator> partials_;
    double length_ = 0.0;
};

} // namespace sfx
