#include "BoardState.h"

#include "config.h"
#include "core/KSJson.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "rules/LevelFile.h"

namespace {
const char* boolText(bool value) {
    return value ? "true" : "false";
}
} // namespace

std::string boardStateLine(const Board& b) {
    std::string balls, next, plates, locks;
    for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
        for (std::uint32_t x = 0; x < SIZE_X; ++x) {
            const Cell* cell = b.cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (cell == nullptr) {
                balls += '0';
                next += '0';
                plates += '-';
                locks += '0';
                continue;
            }
            balls += cell->ball() != nullptr ? LevelFile::utf8(cell->ball()->type()) : std::string("0");
            next +=
                cell->nextBall() != nullptr ? LevelFile::utf8(cell->nextBall()->type()) : std::string("0");
            const std::int32_t p = cell->plates();
            plates += p >= 0 && p <= 9 ? static_cast<char>('0' + p) : '?';
            locks += cell->locked() ? '1' : '0';
        }
    }
    return KSFormat(
        "{\"balls\": %@, \"next\": %@, \"plates\": %@, \"locks\": %@, \"score\": %u, \"cascade\": %u, "
        "\"moves\": %u, \"turn\": %u, \"freeze\": %i, \"money\": %u, \"level_money\": %u, "
        "\"endless\": %s, \"won\": %s, \"lost\": %s}",
        KSJsonString(balls), KSJsonString(next), KSJsonString(plates), KSJsonString(locks), b.score(),
        b.cascade(), b.moves(), b.turn(), b.freezeCount(), b.currentMoney(), b.levelMoney(),
        boolText(b.endless()), boolText(b.levelEnd() == Board::LevelEnd::Won),
        boolText(b.levelEnd() == Board::LevelEnd::Lost));
}
