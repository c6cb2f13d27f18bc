/*
 * Builds the text of a level file from plain strings: gridRows makes the grid strings, and
 * levelText sets them and the other parts of a LevelSpec into a property list.
 */
#include "support/LevelText.h"

#include "config.h"

std::string gridRows(std::initializer_list<std::string_view> rows) {
    std::string grid;
    for (std::string_view row : rows) {
        // Characters beyond SIZE_X are cut off, so a long row cannot shift the rows after it.
        std::string r(row.substr(0, SIZE_X));
        r.resize(SIZE_X, '0');
        grid += r;
    }
    // Fills up missing rows and also drops surplus ones.
    grid.resize(static_cast<std::size_t>(SIZE_X) * SIZE_Y, '0');
    return grid;
}

std::string levelText(const LevelSpec& spec) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                       "version=\"1.0\">\n<dict>\n<key>options</key>\n<dict>\n";
    text += "<key>map</key><string>" + spec.map + "</string>\n";
    if (!spec.balls.empty()) {
        text += "<key>preplaced_balls</key><string>" + spec.balls + "</string>\n";
    }
    if (!spec.locks.empty()) {
        text += "<key>locks</key><string>" + spec.locks + "</string>\n";
    }
    // Values go in unchanged, so each must bring its own element tags.
    for (const auto& [key, value] : spec.options) {
        text += "<key>" + key + "</key>" + value + "\n";
    }
    text += "</dict>\n";
    // The flag decides, not the text, so a level can have an empty dictionary.
    if (spec.has_probs) {
        text += "<key>probs</key><dict>" + spec.probs + "</dict>\n";
    }
    if (spec.has_delays) {
        text += "<key>delays</key><dict>" + spec.delays + "</dict>\n";
    }
    return text + "</dict>\n</plist>\n";
}
