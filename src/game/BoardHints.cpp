// Hints: the search for the most valuable move that completes a line at once, and its display.
//
// For every ball, every cell without a grown ball is a candidate target; its value is the number of
// distinct cells of the lines the ball would complete there, plus their plates, minus the plates of
// the cell the ball leaves. A ball's best target is the first one in scan order (x, then y) with the
// highest value that it can reach; the best move is the first ball's (same order) with the highest
// value.

#include <algorithm>

#include "app/Director.h"
#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "game/Path.h"
#include "game/Turn.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
} // namespace

void Board::prepareHintSearch() {
    const std::size_t area = static_cast<std::size_t>(SIZE_X) * SIZE_Y;
    hint_balls.assign(area, nullptr);
    hint_plates.assign(area, 0);
    hint_types.clear();
    hint_match.clear();
    for (std::size_t i = 0; i < area; ++i) {
        if (const Cell* cell =
                cellAtX(static_cast<std::int32_t>(i % SIZE_X), static_cast<std::int32_t>(i / SIZE_X))) {
            hint_balls[i] = cell->ball();
            hint_plates[i] = cell->plates();
        }
    }

    // Regions of free cells.
    hint_regions.assign(area, -1);
    std::vector<std::int32_t> pending;
    std::int16_t next_region = 0;
    for (std::size_t start = 0; start < area; ++start) {
        const auto sx = static_cast<std::int32_t>(start % SIZE_X);
        const auto sy = static_cast<std::int32_t>(start / SIZE_X);
        if (hint_regions[start] != -1 || spaceIsBlocked(sx, sy)) {
            continue;
        }
        hint_regions[start] = next_region;
        pending.assign(1, static_cast<std::int32_t>(start));
        while (!pending.empty()) {
            const std::int32_t i = pending.back();
            pending.pop_back();
            const std::int32_t x = i % static_cast<std::int32_t>(SIZE_X);
            const std::int32_t y = i / static_cast<std::int32_t>(SIZE_X);
            for (const auto& step : kSteps) {
                const std::int32_t nx = x + step[0];
                const std::int32_t ny = y + step[1];
                if (spaceIsBlocked(nx, ny)) {
                    continue;
                }
                const std::size_t n = static_cast<std::size_t>(ny) * SIZE_X + static_cast<std::size_t>(nx);
                if (hint_regions[n] == -1) {
                    hint_regions[n] = next_region;
                    pending.push_back(static_cast<std::int32_t>(n));
                }
            }
        }
        next_region += 1;
    }

    // The candidate targets, in scan order, so that the search over them keeps the order's ties.
    hint_targets.clear();
    for (const GridPosition at : positions()) {
        if (hint_regions[static_cast<std::size_t>(at.y) * SIZE_X + static_cast<std::size_t>(at.x)] >= 0) {
            hint_targets.push_back(at);
        }
    }
}

const std::uint8_t* Board::matchRow(const Ball& tested) {
    const std::size_t area = hint_balls.size();
    for (std::size_t k = 0; k < hint_types.size(); ++k) {
        if (hint_types[k] == tested.type()) {
            return hint_match.data() + k * area;
        }
    }
    hint_types.push_back(tested.type());
    hint_match.resize(hint_types.size() * area);
    std::uint8_t* row = hint_match.data() + (hint_types.size() - 1) * area;
    for (std::size_t i = 0; i < area; ++i) {
        row[i] = hint_balls[i] != nullptr && hint_balls[i]->matchWith(tested) ? 1 : 0;
    }
    return row;
}

bool Board::bestTargetFor(const Ball& ball, std::size_t origin, std::int64_t& best_value,
                          std::size_t& best_target) {
    const std::uint8_t* match = matchRow(ball);
    const auto width = static_cast<std::int32_t>(SIZE_X);
    const auto height = static_cast<std::int32_t>(SIZE_Y);
    const auto ox = static_cast<std::int32_t>(origin % SIZE_X);
    const auto oy = static_cast<std::int32_t>(origin / SIZE_X);

    // The regions the ball can step into.
    std::int16_t reachable[4] = {-1, -1, -1, -1};
    for (int k = 0; k < 4; ++k) {
        const std::int32_t nx = ox + kSteps[k][0];
        const std::int32_t ny = oy + kSteps[k][1];
        if (nx >= 0 && ny >= 0 && nx < width && ny < height) {
            reachable[k] = hint_regions[static_cast<std::size_t>(ny * width + nx)];
        }
    }

    best_value = 0;
    bool found = false;
    const std::int64_t origin_plates = hint_plates[origin];
    for (const auto [x, y] : hint_targets) {
        const auto t = static_cast<std::size_t>(y * width + x);
        const std::int16_t region = hint_regions[t];
        // The lines of the four directions share only the target itself.
        std::int64_t n = 0;
        std::int64_t plates = 0;
        for (const auto& d : kDirections) {
            std::int64_t run = 0;
            std::int64_t run_plates = 0;
            for (const std::int32_t sign : {1, -1}) {
                std::int32_t px = x + sign * d[0];
                std::int32_t py = y + sign * d[1];
                while (px >= 0 && py >= 0 && px < width && py < height) {
                    const auto p = static_cast<std::size_t>(py * width + px);
                    if (!match[p] || p == origin) {
                        break; // no ball, no match, or the tested ball itself
                    }
                    run += 1;
                    run_plates += hint_plates[p];
                    px += sign * d[0];
                    py += sign * d[1];
                }
            }
            if (run >= 2) {
                n += run;
                plates += run_plates;
            }
        }
        if (n == 0) {
            continue;
        }
        const std::int64_t value = n + 1 + plates + hint_plates[t] - origin_plates;
        if (value <= best_value) {
            continue;
        }
        if (region != reachable[0] && region != reachable[1] && region != reachable[2] &&
            region != reachable[3]) {
            continue; // no path
        }
        best_value = value;
        best_target = t;
        found = true;
    }
    return found;
}

Ref<Turn> Board::findBestPossibleTurnFor(Ball* ball) {
    Cell* origin = ball != nullptr ? ball->cell() : nullptr;
    if (origin == nullptr || origin->board() != this || origin->ball() != ball) {
        return nullptr;
    }
    prepareHintSearch();
    std::int64_t value = 0;
    std::size_t target = 0;
    if (!bestTargetFor(*ball, origin->y() * SIZE_X + origin->x(), value, target)) {
        return nullptr;
    }
    Cell* to =
        cellAtX(static_cast<std::int32_t>(target % SIZE_X), static_cast<std::int32_t>(target / SIZE_X));
    Ref<Path> path = findPath(origin, to);
    return path ? Turn::initFrom(origin->self<Cell>(), to->self<Cell>(), path,
                                 static_cast<std::uint32_t>(value))
                : nullptr;
}

Ref<Turn> Board::findPossibleTurns() {
    const float started = Director::currentTime();
    Ref<Turn> best = findBestTurn();
    if (best) {
        clearHighlights();
        highlighted_ = true;
        highlightTurn(*best);
    }
    KSLog("findPossibleTurns finished in %f s", Director::currentTime() - started);
    return best;
}

Ref<Turn> Board::findBestTurn() {
    prepareHintSearch();
    Cell* best_from = nullptr;
    std::size_t best_target = 0;
    std::int64_t best_value = 0;
    for (const auto [x, y] : positions()) {
        Cell* cell = cellAtX(x, y);
        if (cell == nullptr || cell->ball() == nullptr || cell->ball()->next() || cell->locked()) {
            continue;
        }
        std::int64_t value = 0;
        std::size_t target = 0;
        const auto origin = static_cast<std::size_t>(y) * SIZE_X + static_cast<std::size_t>(x);
        if (bestTargetFor(*cell->ball(), origin, value, target) && value > best_value) {
            best_from = cell;
            best_target = target;
            best_value = value;
        }
    }
    Ref<Turn> best;
    if (best_from != nullptr) {
        Cell* to = cellAtX(static_cast<std::int32_t>(best_target % SIZE_X),
                           static_cast<std::int32_t>(best_target / SIZE_X));
        if (Ref<Path> path = findPath(best_from, to)) {
            best = Turn::initFrom(best_from->self<Cell>(), to->self<Cell>(), path,
                                  static_cast<std::uint32_t>(best_value));
        }
    }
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
        addHighlightMarker(step.get(), "data/gfx/board/turn_path.sprite.xml");
    }
}
