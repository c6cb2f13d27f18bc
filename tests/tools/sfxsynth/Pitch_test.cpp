/*
 * Checks the parsers for note names and chord symbols against tables of good and bad spellings.
 * Notes come out as MIDI numbers, chords as a root and bass counted in semitones from C plus
 * intervals above the root.
 */
#include "Pitch.h"

#include <gtest/gtest.h>
#include <vector>

namespace sfx {
namespace {

TEST(Pitch, NoteNames) {
    struct Case {
        const char* name;
        int midi;
    };
    // The number is 12 * (octave + 1) plus the semitone: F#3 is 48 + 6 = 54. The octave belongs to
    // the letter, so B#3 reaches 60 and Cb4 drops to 59.
    for (Case c : {Case{"C4", 60},
                   {"A4", 69},
                   {"F#3", 54},
                   {"Bb5", 82},
                   {"C-1", 0},
                   {"G9", 127},
                   {"B#3", 60},
                   {"Cb4", 59},
                   {"E2", 40}}) {
        auto p = parsePitch(c.name);
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(*p, c.midi) << c.name;
    }
    // A9 would be 129, above the top of 127, and C-2 would be -12.
    for (const char* bad : {"", "H4", "C", "c4", "C#", "C10", "A9", "C4x", "C-2", "#4"})
        EXPECT_FALSE(parsePitch(bad).has_value()) << bad;
}

TEST(Pitch, ChordSymbols) {
    struct Case {
        const char* symbol;
        int root;
        std::vector<int> intervals;
        int bass;
    };
    for (const Case& c :
         {Case{"C", 0, {0, 4, 7}, 0}, Case{"Am", 9, {0, 3, 7}, 9}, Case{"G7", 7, {0, 4, 7, 10}, 7},
          Case{"Fmaj7", 5, {0, 4, 7, 11}, 5}, Case{"Bbsus4", 10, {0, 5, 7}, 10}, Case{"C/E", 0, {0, 4, 7}, 4},
          Case{"F#m7/C#", 6, {0, 3, 7, 10}, 1}, Case{"Ebadd9", 3, {0, 4, 7, 14}, 3},
          Case{"Bdim", 11, {0, 3, 6}, 11}}) {
        auto chord = parseChord(c.symbol);
        ASSERT_TRUE(chord.has_value()) << c.symbol;
        EXPECT_EQ(chord->root, c.root) << c.symbol;
        EXPECT_EQ(chord->intervals, c.intervals) << c.symbol;
        // Without a slash the bass equals the root; after one it is a note of its own, as C# gives
        // 1 in F#m7/C#.
        EXPECT_EQ(chord->bass, c.bass) << c.symbol;
    }
    for (const char* bad : {"", "H", "Cxyz", "C/", "C/H", "am", "C7/E7"})
        EXPECT_FALSE(parseChord(bad).has_value()) << bad;
}

} // namespace
} // namespace sfx
