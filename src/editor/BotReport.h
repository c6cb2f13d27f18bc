#pragma once
// The difficulty report that `quillmoor-sim --bot` prints as one JSON line and keeps beside the level
// file (the level file's name without ".plist.xml", then ".bot.json"), read back for the level editor.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct BotReport {
    std::uint32_t games = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    std::uint32_t stuck = 0;      // games in which no ball could move any more
    std::uint32_t unfinished = 0; // games stopped by the move limit or a long stall
    bool endless = false;
    std::optional<double> median_moves; // of the wins; none without a win
    std::optional<double> median_time;  // seconds of board time, of the wins
    double median_score = 0.0;
    std::vector<std::int64_t> plates_left; // at each loss

    // The report of one JSON line; none when the line is not such a report.
    static std::optional<BotReport> parse(std::string_view line);
    // The report kept in a file; none when there is no file or it holds no report.
    static std::optional<BotReport> readFile(const std::string& path);
    // Where the report of a level file is kept.
    static std::string pathFor(const std::string& level_file);

    // One line for the screen: wins, the medians of the wins, what the losses left, games that did not end.
    std::string summary() const;
};
