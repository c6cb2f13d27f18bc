/*
 * Turns note names into MIDI numbers and chord symbols into a root, a bass and semitone intervals.
 * Both parsers peel off the letter and accidental with one shared helper, which reports how many
 * characters it took, and then require the remaining text to be understood to its last character,
 * or they return nothing. The chord table is a constant built on first use.
 */
#include "Pitch.h"

#include <charconv>
#include <string>
#include <utility>

namespace sfx {

namespace {

// Letter and accidental at the start of `text`; how many characters they took.
std::optional<std::pair<int, std::size_t>> pitchClass(std::string_view text) {
    static constexpr int LETTER_CLASS[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G')
        return std::nullopt;
    int pc = LETTER_CLASS[text[0] - 'A'];
    std::size_t used = 1;
    if (text.size() > 1 && (text[1] == '#' || text[1] == 'b')) {
        pc += text[1] == '#' ? 1 : -1;
        used = 2;
    }
    // Cb makes pc −1 and B# makes it 12; adding 12 before the remainder brings them to 11 and 0,
    // since % keeps the sign of a negative number.
    return std::make_pair((pc + 12) % 12, used);
}

struct Quality {
    std::string_view suffix;
    std::vector<int> intervals;
};

const std::vector<Quality>& qualities() {
    static const std::vector<Quality> table = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},
        {"7", {0, 4, 7, 10}},      {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},     {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},      {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},       {"7sus4", {0, 5, 7, 10}},
        {"add9", {0, 4, 7, 14}},   {"madd9", {0, 3, 7, 14}},
        {"9", {0, 4, 7, 10, 14}},  {"maj9", {0, 4, 7, 11, 14}},
        {"m9", {0, 3, 7, 10, 14}}, {"dim", {0, 3, 6}},
        {"aug", {0, 4, 8}},        {"5", {0, 7}},
    };
    return table;
}

} // namespace

std::optional<int> parsePitch(std::string_view name) {
    auto pc = pitchClass(name);
    if (!pc)
        return std::nullopt;
    std::string_view rest = name.substr(pc->second);
    int octave = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), octave);
    if (error != std::errc() || end != rest.data() + rest.size() || rest.empty() || octave < -1 || octave > 9)
        return std::nullopt;
    // The octave belongs to the letter: B#3 is C4, Cb4 is B3.
    int letter_pc = pitchClass(name.substr(0, 1))->first;
    int shift = pc->second == 2 ? (name[1] == '#' ? 1 : -1) : 0;
    int midi = 12 * (octave + 1) + letter_pc + shift;
    // G9 is 12 · 10 + 7 = 127, the highest note; G#9 would be 128 and Cb-1 would be −1, so both
    // are refused.
    if (midi < 0 || midi > 127)
        return std::nullopt;
    return midi;
}

std::optional<Chord> parseChord(std::string_view symbol) {
    auto root = pitchClass(symbol);
    if (!root)
        return std::nullopt;
    std::string_view rest = symbol.substr(root->second);
    Chord chord;
    chord.root = root->first;
    chord.bass = chord.root;
    std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        auto bass = pitchClass(rest.substr(slash + 1));
        // The bass must use up all the text after the slash, so C/E7 is refused and so is a bare
        // C/.
        if (!bass || bass->second != rest.size() - slash - 1)
            return std::nullopt;
        chord.bass = bass->first;
        rest = rest.substr(0, slash);
    }
    for (const Quality& q : qualities()) {
        // Whole suffixes are compared, so the table's order does not matter: m cannot catch m7.
        if (q.suffix == rest) {
            chord.intervals = q.intervals;
            return chord;
        }
    }
    return std::nullopt;
}

} // namespace sfx
