#pragma once
// Level files written for a test: the grid strings drawn as rows of characters, the options and the
// tables as property-list text.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A 153-character grid string from rows; every row is padded with '0' to 17 characters, missing rows
// are all '0'.
std::string gridRows(std::initializer_list<std::string_view> rows);

// A level file's text. Options are property-list value elements, e.g. {"balls", "<integer>3</integer>"}.
struct LevelSpec {
    std::string map;
    std::string balls;
    std::string locks;
    std::vector<std::pair<std::string, std::string>> options;
    std::string probs;  // the inside of the "probs" dictionary, when the level has one
    std::string delays; // the inside of the "delays" dictionary, when the level has one
    bool has_probs = false;
    bool has_delays = false;
};
std::string levelText(const LevelSpec& spec);
