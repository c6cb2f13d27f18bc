#include "BoardState.h"

#include <charconv>

#include "core/KSJson.h"
#include "game/Board.h"
#include "rules/BoardRules.h"
#include "rules/LevelFile.h"

namespace {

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
        const std::string quoted = KSJsonString(LevelFile::utf8(type));
        out.append(quoted, 1, quoted.size() - 2);
    }
}

} // namespace

void appendBoardStateLine(std::string& out, const BoardRules& b) {
    const std::int32_t width = b.width();
    const std::int32_t height = b.height();
    const auto area = static_cast<std::size_t>(width * height);
    // The four grids are written straight into the line (a ball's type is one character of the ball
    // table, see appendType for any other).
    const auto grid = [&](const char* key, auto&& put) {
        out += '"';
        out += key;
        out += "\": \"";
        const std::size_t start = out.size();
        out.resize(start + area);
        char* at = out.data() + start;
        bool plain = true;
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const char c = put(b.cell(b.index(x, y)));
                plain = plain && c != 0;
                *at++ = c;
            }
        }
        if (!plain) {
            // A character that needs more than one byte: the grid again, character by character.
            out.resize(start);
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(area); ++i) {
                const BoardRules::Cell& c = b.cell(b.index(i % width, i / width));
                appendType(out, !c.exists ? 0 : key[0] == 'b' ? c.ball : c.next);
            }
        }
        out += '"';
    };
    const auto type = [](char16_t t) {
        return t == 0 ? '0' : t >= 0x20 && t < 0x7F && t != u'"' && t != u'\\' ? static_cast<char>(t) : '\0';
    };
    out += '{';
    grid("balls", [&](const BoardRules::Cell& c) { return type(c.exists ? c.ball : 0); });
    out += ", ";
    grid("next", [&](const BoardRules::Cell& c) { return type(c.exists ? c.next : 0); });
    out += ", ";
    grid("plates", [](const BoardRules::Cell& c) {
        return !c.exists ? '-' : c.plates >= 0 && c.plates <= 9 ? static_cast<char>('0' + c.plates) : '?';
    });
    out += ", ";
    grid("locks", [](const BoardRules::Cell& c) { return c.exists && c.locked ? '1' : '0'; });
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
    flag("won", b.levelEnd() == BoardRules::LevelEnd::Won);
    flag("lost", b.levelEnd() == BoardRules::LevelEnd::Lost);
    out += '}';
}

std::string boardStateLine(const BoardRules& b) {
    std::string line;
    line.reserve(720);
    appendBoardStateLine(line, b);
    return line;
}

std::string boardStateLine(const Board& b) {
    return boardStateLine(b.rules());
}
