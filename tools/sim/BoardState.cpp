/*
 * Writes a board's rules state as one line of JSON, appended to a string the caller owns. The four
 * grids come first, then the numbers and flags. The grids are laid out at full size and filled by
 * position in a single pass; when a ball type turns out not to fit one plain character, the line
 * is cut back to its start and the grids are written again by appending. The overloads that return
 * a string go through the same appending function, so they all give the same format.
 */
#include "BoardState.h"

#include <charconv>

#include "core/KSJson.h"
#include "game/Board.h"
#include "rules/BoardRules.h"
#include "rules/LevelFile.h"

namespace {

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion always
// fits and its error code needs no check. to_chars writes no terminator, hence the append by
// range.
void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// A ball type as JSON string content (the ball table's characters need no escaping; anything else is
// written as a JSON string would hold it).
void appendType(std::string& out, char16_t type) {
    if (type == 0) {
        out += '0';
    } else if (type >= 0x20 && type < 0x7F && type != u'"' && type != u'\\') {
        out += static_cast<char>(type);
    } else {
        // The helper returns the text inside quotes; the first and last characters are dropped
        // because the grid's string is already open.
        const std::string quoted = KSJsonString(LevelFile::utf8(type));
        out.append(quoted, 1, quoted.size() - 2);
    }
}

} // namespace

void appendBoardStateLine(std::string& out, const BoardRules& b) {
    const std::int32_t width = b.width();
    const std::int32_t height = b.height();
    const auto area = static_cast<std::size_t>(width * height);
    // Remembers where this line begins, so that the second way of writing can discard it without
    // touching what the caller already had in the string.
    const std::size_t line_start = out.size();
    // The four grids are written in one walk over the cells, straight into the line (a ball's type is
    // one character of the ball table, see appendType for any other).
    // A grid's key and room for its characters; where they start.
    const auto room = [&](const char* opening) {
        out += opening;
        const std::size_t at = out.size();
        // Fills the grid with placeholders and returns an offset, not a pointer, since later
        // appends may move the string's storage.
        out.append(area, '0');
        return at;
    };
    const std::size_t balls_at = room("{\"balls\": \"");
    const std::size_t next_at = room("\", \"next\": \"");
    const std::size_t plates_at = room("\", \"plates\": \"");
    const std::size_t locks_at = room("\", \"locks\": \"");
    out += '"';
    const auto type = [](char16_t t) {
        return t == 0 ? '0' : t >= 0x20 && t < 0x7F && t != u'"' && t != u'\\' ? static_cast<char>(t) : '\0';
    };
    // Taken only after the last append of the grids; the loop below overwrites characters in
    // place, so the pointer stays valid.
    char* text = out.data();
    bool plain = true;
    for (std::size_t i = 0; i < area; ++i) {
        const BoardRules::Cell& c = b.cell(static_cast<std::int32_t>(i));
        const char ball = type(c.exists ? c.ball : 0);
        const char next = type(c.exists ? c.next : 0);
        // One unsuitable type in either grid is enough to have all four written again; the '\0'
        // stored for it never stays in the line.
        plain = plain && ball != 0 && next != 0;
        text[balls_at + i] = ball;
        text[next_at + i] = next;
        // Each cell must take exactly one character to keep the positions aligned, so 3 plates
        // give '3', while 12 or a negative count gives '?'.
        text[plates_at + i] = !c.exists                        ? '-'
                              : c.plates >= 0 && c.plates <= 9 ? static_cast<char>('0' + c.plates)
                                                               : '?';
        text[locks_at + i] = c.exists && c.locked ? '1' : '0';
    }
    if (!plain) {
        // A character that needs more than one byte: the grids again, character by character.
        out.resize(line_start);
        // Keys, order and spacing must match the first way of writing, or readers would see two
        // formats.
        const auto grid = [&](const char* key, bool balls) {
            out += '"';
            out += key;
            out += "\": \"";
            for (std::size_t i = 0; i < area; ++i) {
                const BoardRules::Cell& c = b.cell(static_cast<std::int32_t>(i));
                // A position without a cell is written like one without a ball; only the plates
                // grid tells them apart.
                appendType(out, !c.exists ? 0 : balls ? c.ball : c.next);
            }
            out += '"';
        };
        out += '{';
        grid("balls", true);
        out += ", ";
        grid("next", false);
        out += ", \"plates\": \"";
        for (std::size_t i = 0; i < area; ++i) {
            const BoardRules::Cell& c = b.cell(static_cast<std::int32_t>(i));
            out += !c.exists ? '-' : c.plates >= 0 && c.plates <= 9 ? static_cast<char>('0' + c.plates) : '?';
        }
        out += "\", \"locks\": \"";
        for (std::size_t i = 0; i < area; ++i) {
            const BoardRules::Cell& c = b.cell(static_cast<std::int32_t>(i));
            out += c.exists && c.locked ? '1' : '0';
        }
        out += '"';
    }
    // Starts with the separator, which is right because the grids always come before it.
    const auto number = [&](const char* key, std::int64_t value) {
        out += ", \"";
        out += key;
        out += "\": ";
        appendNumber(out, value);
    };
    const auto flag = [&](const char* key, bool value) {
        out += ", \"";
        out += key;
        out += value ? "\": true" : "\": false";
    };
    number("score", b.score());
    number("cascade", b.cascade());
    number("moves", b.moves());
    number("turn", b.turn());
    number("freeze", b.freezeCount());
    number("money", b.currentMoney());
    number("level_money", b.levelMoney());
    flag("endless", b.endless());
    // Both flags are false while the level end is neither of the two values.
    flag("won", b.levelEnd() == BoardRules::LevelEnd::Won);
    flag("lost", b.levelEnd() == BoardRules::LevelEnd::Lost);
    out += '}';
}

std::string boardStateLine(const BoardRules& b) {
    std::string line;
    // For a board of 153 cells the grids alone take 612 characters; the reserve saves
    // reallocations and is no limit.
    line.reserve(720);
    appendBoardStateLine(line, b);
    return line;
}

std::string boardStateLine(const Board& b) {
    return boardStateLine(b.rules());
}
