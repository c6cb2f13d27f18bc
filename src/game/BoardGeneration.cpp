// Ball generation: new balls on random empty cells after each move, their growth, and the tutorials
// of special balls.
//
// The order of the random draws is part of the behaviour: the shuffle of the empty cells first, then
// for every ball one draw for its default colour and, when the level has "probs", one for the pick
// from the weighted type list.

#include <cmath>

#include "config.h"
#include "core/KSLog.h"
#include "core/KSRandom.h"
#include "extensions/ArrayShuffling.h"
#include "game/Board.h"
#include "rules/LevelFile.h"
#include "scene/Scene.h"

namespace {

// A weight's number of entries in the type list: the whole numbers i ≥ 0 with i < 10 × p, the product
// taken exactly from the weight as a 32-bit float. Absurd weights are held at a bound so the list's
// length stays countable; nothing else changes for them.
constexpr std::uint64_t kMaxEntriesPerType = 1000000000000ull;

std::uint64_t entriesForWeight(float p) { // see Board::weightEntries
    const double v = static_cast<double>(p) * 10.0;
    if (!(v > 0.0)) {
        return 0; // zero, negative or not a number
    }
    if (v >= static_cast<double>(kMaxEntriesPerType)) {
        return kMaxEntriesPerType;
    }
    return static_cast<std::uint64_t>(std::ceil(v));
}

// The weighted type list, kept as runs of equal entries rather than spelled out entry by entry.
struct TypeRun {
    char16_t type;     // first character of the key, 0 for an empty key
    std::uint64_t end; // one past the run's last index in the list
};

} // namespace

std::uint64_t Board::weightEntries(float weight) {
    return entriesForWeight(weight);
}

void Board::generateNewBalls(bool resultative) {
    if (freeze_ > 0) {
        return;
    }
    const std::int32_t n = intOption(resultative ? "rballs" : "balls");
    if (n >= 1 && n <= 999) {
        generateBalls(static_cast<std::uint32_t>(n));
    }
}

void Board::generateBalls(std::uint32_t count) {
    turn_ += 1;

    std::vector<Cell*> empty_cells;
    for (const auto [x, y] : positions()) {
        Cell* cell = cellAtX(x, y);
        if (cell != nullptr && cell->empty()) {
            empty_cells.push_back(cell);
        }
    }

    // Fewer than one colour would leave no colour to draw: it counts as one.
    const std::int32_t colours = std::max<std::int32_t>(1, intOption("colors"));

    std::vector<TypeRun> runs;
    std::uint64_t length = 0;
    if (probs) {
        for (const auto& [key, weight] : *probs) {
            const std::int64_t delay = delays ? delays->get(key).intValue() : 0;
            if (delay > static_cast<std::int64_t>(turn_)) {
                continue;
            }
            const std::uint64_t entries = entriesForWeight(LevelFile::floatValue(weight));
            if (entries > 0) {
                length += entries;
                runs.push_back({LevelFile::firstChar(key), length});
            }
        }
    }

    ShuffleArray(empty_cells);

    const std::uint32_t balls = std::min(count, MAX_GENERATED_BALLS);
    for (std::uint32_t i = 0; i < balls; ++i) {
        char16_t type = static_cast<char16_t>(u'1' + KSRand() % colours);
        if (probs) {
            // The pick is drawn whenever the level has "probs"; a list that ended up empty (every
            // type delayed or weighted 0) keeps the default colour.
            const auto r = static_cast<std::uint64_t>(KSRand());
            if (length > 0) {
                const std::uint64_t index = r % length;
                for (const TypeRun& run : runs) {
                    if (index < run.end) {
                        if (run.type != 0) {
                            type = run.type;
                        }
                        break;
                    }
                }
            }
        }
        if (!empty_cells.empty()) {
            Cell* cell = empty_cells.back();
            empty_cells.pop_back();
            if (Ref<Ball> ball = createBallWithType(type)) {
                placeBall(ball, cell->x(), cell->y());
                showTutorialForBallType(type);
            }
        }
    }
}

float Board::resultativeGenerationFillRateLimit() const {
    return static_cast<float>(intOption("rate_limit")) / 100.0f;
}

float Board::fillRate() const {
    std::uint32_t total = 0;
    std::uint32_t filled = 0;
    for (const auto [x, y] : positions()) {
        if (const Cell* cell = cellAtX(x, y)) {
            total += 1;
            if (cell->ball() != nullptr) {
                filled += 1;
            }
        }
    }
    if (filled + 1 == total) {
        return 1.0f; // a single free cell counts as full
    }
    return total == 0 ? 0.0f : static_cast<float>(filled) / static_cast<float>(total);
}

void Board::grow() {
    if (freeze_ > 0) {
        freeze_ -= 1;
        return;
    }
    for (const auto [x, y] : positions()) {
        if (Cell* cell = cellAtX(x, y)) {
            cell->grow();
        }
    }
}

void Board::showTutorialForBallType(char16_t type) {
    if (type <= u'7') {
        return;
    }
    KSLog("TUTORIAL FOR BALL %c", type);
    std::string name;
    if (type >= u'c' && type <= u'g') {
        name = "remc";
    } else if (type >= u'h' && type <= u'k') {
        name = "rocket";
    } else {
        name = KSFormat("ball_%c", type);
    }
    if (Scene* s = scene()) {
        s->callOperation("showTutorial:", HandlerArg{name, nullptr});
    }
}
