// Hints: the search for the most valuable move that completes a line at once, and its display.

#include <array>

#include "config.h"
#include "core/Director.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/SpriteFileCache.h"
#include "game/Turn.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
}

void Board::labelFreeRegions(std::vector<std::int16_t>& regions) const {
    const std::size_t area = static_cast<std::size_t>(SIZE_X) * SIZE_Y;
    regions.assign(area, -1);
    std::vector<std::int32_t> pending;
    std::int16_t next_region = 0;
    for (std::size_t start = 0; start < area; ++start) {
        const auto sx = static_cast<std::int32_t>(start % SIZE_X);
        const auto sy = static_cast<std::int32_t>(start / SIZE_X);
        if (regions[start] != -1 || spaceIsBlocked(sx, sy)) {
            continue;
        }
        regions[start] = next_region;
        pending.assign(1, static_cast<std::int32_t>(start));
        while (!pending.empty()) {
            const std::int32_t i = pending.back();
            pending.pop_back();
            const std::int32_t x = i % static_cast<std::int32_t>(SIZE_X);
            const std::int32_t y = i / static_cast<std::int32_t>(SIZE_X);
            static constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
            for (const auto& step : kSteps) {
                const std::int32_t nx = x + step[0];
                const std::int32_t ny = y + step[1];
                if (spaceIsBlocked(nx, ny)) {
                    continue;
                }
                const std::size_t n = static_cast<std::size_t>(ny) * SIZE_X + static_cast<std::size_t>(nx);
                if (regions[n] == -1) {
                    regions[n] = next_region;
                    pending.push_back(static_cast<std::int32_t>(n));
                }
            }
        }
        next_region += 1;
    }
}

Ref<Turn> Board::findBestPossibleTurnFor(Ball* ball) {
    labelFreeRegions(hint_regions);
    return bestTurnFor(ball, hint_regions);
}

Ref<Turn> Board::bestTurnFor(Ball* ball, const std::vector<std::int16_t>& regions) {
    Cell* origin = ball != nullptr ? ball->cell() : nullptr;
    if (origin == nullptr || origin->board() != this) {
        return nullptr;
    }
    // The regions the ball can step into.
    std::int16_t reachable[4] = {-1, -1, -1, -1};
    {
        const auto ox = static_cast<std::int32_t>(origin->x());
        const auto oy = static_cast<std::int32_t>(origin->y());
        static constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
        for (int k = 0; k < 4; ++k) {
            const std::int32_t nx = ox + kSteps[k][0];
            const std::int32_t ny = oy + kSteps[k][1];
            if (!spaceIsBlocked(nx, ny)) {
                reachable[k] = regions[static_cast<std::size_t>(ny) * SIZE_X + static_cast<std::size_t>(nx)];
            }
        }
    }
    Ref<Turn> best;
    std::int64_t best_value = 0;
    std::array<Cell*, 64> line{};
    for (std::uint32_t x = 0; x < SIZE_X; ++x) {
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            Cell* target = cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (target == nullptr || target->ball() != nullptr) {
                continue;
            }
            // The lines of the four directions share only the target itself, so the distinct cells
            // are the target plus every line's other cells.
            std::int64_t n = 0;
            std::int64_t plates = 0;
            for (const auto& d : kDirections) {
                const std::size_t length = collectLine(target, d[0], d[1], ball, line.data());
                for (std::size_t i = 1; i < length; ++i) {
                    n += 1;
                    plates += line[i]->plates();
                }
            }
            if (n == 0) {
                continue;
            }
            n += 1;
            plates += target->plates();
            const std::int64_t value = n + plates - origin->plates();
            if (n < 3 || value <= best_value) {
                continue;
            }
            const std::int16_t region = regions[static_cast<std::size_t>(y) * SIZE_X + x];
            if (region < 0 || (region != reachable[0] && region != reachable[1] && region != reachable[2] &&
                               region != reachable[3])) {
                continue; // no path: the search would explore the ball's whole region and fail
            }
            if (Ref<Path> path = findPath(origin, target)) {
                best = Turn::initFrom(origin->self<Cell>(), target->self<Cell>(), path, static_cast<std::uint32_t>(value));
                best_value = value;
            }
        }
    }
    return best;
}

Ref<Turn> Board::findPossibleTurns() {
    const float started = Director::currentTime();
    labelFreeRegions(hint_regions);
    Ref<Turn> best;
    for (std::uint32_t x = 0; x < SIZE_X; ++x) {
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            Cell* cell = cellAtX(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (cell == nullptr || cell->ball() == nullptr || cell->ball()->next() || cell->locked()) {
                continue;
            }
            Ref<Turn> turn = bestTurnFor(cell->ball(), hint_regions);
            if (turn && (!best || best->result() < turn->result())) {
                best = turn;
            }
        }
    }
    if (best) {
        clearHighlights();
        highlighted_ = true;
        highlightTurn(*best);
    }
    KSLog("findPossibleTurns finished in %f s", Director::currentTime() - started);
    return best;
}

void Board::highlightTurn(const Turn& turn) {
    Cell* from = turn.fromCell();
    if (from != nullptr && from->ball() != nullptr) {
        hint_ball = from->ball()->self<Ball>();
        from->ball()->setState("hint");
    }
    if (turn.path() == nullptr) {
        return;
    }
    for (const Ref<Cell>& step : turn.path()->cells()) {
        if (DisplayObject* layer = highlightFor(step.get())) {
            layer->addChild(SpriteFileCache::makeSprite(KSZeroRect, "data/gfx/board/turn_path.sprite.xml"));
        }
    }
}
