// Move resolution: the end of a move, the line test, the removal of balls with points, plates and
// money, the cascade count, achievements.

#include <array>

#include "app/UserManager.h"
#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "scene/Scene.h"

namespace {
constexpr std::int32_t kDirections[4][2] = {
    {0, 1}, {1, 1}, {1, 0}, {1, -1}}; // vertical, diagonal, horizontal, anti-diagonal
constexpr std::size_t kLineRoom = 64; // longer than any line on a 17 × 9 board
} // namespace

void Board::onMoveEnd() {
    time_from_last_turn = 0.0f;
    KSLog("Board onMoveEnd called");
    moves_ += 1;
    startEffectOnParent("data/effects/move_end.xml");
    if (!removeLines()) {
        grow();
        generateNewBalls(false);
    } else if (fillRate() < resultativeGenerationFillRateLimit()) {
        grow();
        generateNewBalls(true);
    }
    if (moves_ == 3 && !pause_) {
        if (Scene* s = scene()) {
            s->callOperation("showTutorial:", HandlerArg{endless_ ? "endless" : "plates", nullptr});
        }
    }
}

std::size_t Board::collectLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball,
                               Cell** out) const {
    if (cell == nullptr || ball == nullptr) {
        return 0;
    }
    std::size_t n = 0;
    out[n++] = cell;
    const auto cx = static_cast<std::int32_t>(cell->x());
    const auto cy = static_cast<std::int32_t>(cell->y());
    for (const std::int32_t sign : {1, -1}) {
        for (std::int32_t k = 1; n < kLineRoom; ++k) {
            Cell* p = cellAtX(cx + sign * k * dx, cy + sign * k * dy);
            if (p == nullptr) {
                break; // outside the board, or no cell there
            }
            const Ball* other = p->ball();
            if (other == nullptr || other == ball || !other->matchWith(*ball)) {
                break;
            }
            out[n++] = p;
        }
    }
    return n >= 3 ? n : 0;
}

std::vector<Cell*> Board::testLine(Cell* cell, std::int32_t dx, std::int32_t dy) const {
    return testLine(cell, dx, dy, cell != nullptr ? cell->ball() : nullptr);
}

std::vector<Cell*> Board::testLine(Cell* cell, std::int32_t dx, std::int32_t dy, const Ball* ball) const {
    std::array<Cell*, kLineRoom> line{};
    const std::size_t n = collectLine(cell, dx, dy, ball, line.data());
    return std::vector<Cell*>(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n));
}

bool Board::removeLines() {
    std::vector<Cell*> found;
    std::array<Cell*, kLineRoom> line{};
    for (const auto [x, y] : positions()) {
        Cell* cell = cellAtX(x, y);
        if (cell == nullptr || cell->ball() == nullptr || cell->ball()->next()) {
            continue;
        }
        for (const auto& d : kDirections) {
            const std::size_t n = collectLine(cell, d[0], d[1], cell->ball(), line.data());
            found.insert(found.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }

    // Each cell once, in the order first found.
    const std::size_t area = static_cast<std::size_t>(SIZE_X) * SIZE_Y;
    if (cell_stamps.size() != area || ++stamp == 0) {
        cell_stamps.assign(area, 0);
        stamp = 1;
    }
    std::vector<Ref<Cell>> distinct;
    for (Cell* cell : found) {
        std::uint32_t& mark = cell_stamps[static_cast<std::size_t>(cell->y()) * SIZE_X + cell->x()];
        if (mark != stamp) {
            mark = stamp;
            distinct.push_back(cell->self<Cell>());
        }
    }
    const auto n = static_cast<std::uint32_t>(distinct.size());
    const std::uint32_t m = n <= 3 ? 1 : n == 4 ? 2 : 3;
    for (const Ref<Cell>& cell : distinct) {
        removeBallAt(cell.get(), m);
    }
    KSLog("REMOVED: %i score mult: %i", n, m);

    if (n >= 5) {
        startEffectOnParent("data/effects/remove_big.xml");
        addAchivement("5balls");
    } else if (n >= 1) {
        KSLog("CASCADE: %i", cascade_);
        startEffectOnParent(cascade_ == 0 ? std::string("data/effects/remove.xml")
                                          : KSFormat("data/effects/remove_cascade%i.xml", cascade_));
        if (cascade_ <= 4) {
            cascade_ += 1;
        }
    } else if (!delayed_remove_lines) {
        cascade_ = 0;
    }

    setSceneNumber("money", current_money);
    clearHighlights();
    checkWin();
    return n != 0;
}

void Board::removeBallAt(Cell* cell) {
    removeBallAt(cell, 1);
}

void Board::removeBallAt(Cell* cell, std::uint32_t multiplier) {
    if (cell == nullptr) {
        return;
    }
    Ref<Cell> keep = cell->self<Cell>();
    const std::int32_t plates_before = cell->plates();
    const char16_t type = cell->ball() != nullptr ? cell->ball()->type() : u'0';
    if (!cell->removeBall()) {
        return;
    }
    std::uint32_t points = multiplier * 10u * (cascade_ + 1u);
    if (cell->plates() < plates_before) {
        points += 10;
    }
    score_ += points;

    // Effects go on the board's parent, so the cell's centre is taken into the parent's coordinates.
    if (DisplayObject* p = parent()) {
        const KSPoint origin = position();
        const KSPoint centre = cell->center();
        const KSPoint at = KSMakePoint(origin.x + centre.x, origin.y + centre.y);
        p->startEffect(KSFormat("data/effects/remove_ball%c.xml", type), at);
        if (DisplayObject* effect = p->startEffect("data/effects/ball_score.xml", at)) {
            effect->setText(KSFormat("%i", points));
        }
    }
}

void Board::addAchivement(const std::string& name) {
    PlistDictionaryRef user = UserManager::selectedUser();
    if (!user) {
        return; // no user, no record to keep it in
    }
    PlistDictionaryRef achievements = user->get("achivements").asDictionary();
    if (achievements && achievements->contains(name)) {
        return;
    }
    if (!achievements) {
        achievements = std::make_shared<PlistDictionary>();
        user->set("achivements", PlistValue(achievements));
    }
    achievements->set(name, PlistValue(1));
    UserManager::saveUsers();
    startEffectOnParent(KSFormat("data/effects/achivements/%@.xml", name));
}
