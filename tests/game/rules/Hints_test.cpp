// The hint search against its plain statement, on random boards: for every ball (in scan order, locked
// ones left out), every cell without a grown ball is a target; its value is the number of distinct cells
// of the lines the ball would complete there plus their plates, less the plates of the ball's cell; the
// first ball's first reachable target with the highest value is the hint. The search itself takes short
// cuts (regions instead of path searches, values per ball type); this checks that they change nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "core/PropertyList.h"
#include "rules/BoardRules.h"
#include "support/LevelText.h"

namespace {

constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};

// The generator of the test's boards (nothing is drawn from the game's).
class BoardRandom {
public:
    explicit BoardRandom(std::uint32_t seed) : state(seed) {}
    std::uint32_t below(std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }

private:
    std::uint32_t state;
};

// The best move of one ball as the plain statement has it; none (from = −1) when no target completes a
// line it can reach.
BoardRules::BestMove plainBestFor(BoardRules& r, std::int32_t o) {
    BoardRules::BestMove best;
    std::int64_t best_value = 0;
    std::vector<std::int32_t> path;
    const char16_t type = r.cell(o).ball;
    for (std::int32_t x = 0; x < r.width(); ++x) {
        for (std::int32_t y = 0; y < r.height(); ++y) {
            const BoardRules::Cell* target = r.cellAt(x, y);
            if (target == nullptr || target->ball != 0) {
                continue;
            }
            std::vector<std::int32_t> cells;
            for (const auto& d : kDirections) {
                for (const std::int32_t c : r.testLine(r.index(x, y), d[0], d[1], type, o)) {
                    if (std::find(cells.begin(), cells.end(), c) == cells.end()) {
                        cells.push_back(c);
                    }
                }
            }
            if (cells.size() < 3) {
                continue;
            }
            std::int64_t value = static_cast<std::int64_t>(cells.size()) - r.cell(o).plates;
            for (const std::int32_t c : cells) {
                value += r.cell(c).plates;
            }
            if (value > best_value && r.findPath(r.xOf(o), r.yOf(o), x, y, path)) {
                best_value = value;
                best = {o, r.index(x, y), static_cast<std::uint32_t>(value)};
            }
        }
    }
    return best;
}

BoardRules::BestMove plainBest(BoardRules& r) {
    BoardRules::BestMove best;
    for (std::int32_t x = 0; x < r.width(); ++x) {
        for (std::int32_t y = 0; y < r.height(); ++y) {
            const BoardRules::Cell* c = r.cellAt(x, y);
            if (c == nullptr || c->ball == 0 || c->locked) {
                continue;
            }
            const BoardRules::BestMove move = plainBestFor(r, r.index(x, y));
            if (move.from >= 0 && move.value > best.value) {
                best = move;
            }
        }
    }
    return best;
}

std::string shown(const BoardRules& r, const BoardRules::BestMove& move) {
    if (move.from < 0) {
        return "none";
    }
    return std::to_string(r.xOf(move.from)) + "," + std::to_string(r.yOf(move.from)) + " -> " +
           std::to_string(r.xOf(move.to)) + "," + std::to_string(r.yOf(move.to)) + " worth " +
           std::to_string(move.value);
}

// A board of the test: holes, plates and locks here and there, and grown balls of few colours (so that
// lines are near), chameleons and other kinds among them; a few waiting balls.
void randomBoard(BoardRules& r, BoardRandom& random) {
    std::string map(153, '1');
    for (char& c : map) {
        const std::uint32_t k = random.below(20);
        c = k == 0 ? '0' : k < 4 ? '2' : k < 6 ? '3' : '1';
    }
    LevelSpec spec;
    spec.map = map;
    const std::optional<PlistValue> level = PropertyList::parse(levelText(spec));
    r.setLevel(level ? level->asDictionary() : nullptr);
    r.reset(0);
    static const char16_t kTypes[] = {u'1', u'1', u'2', u'2', u'3', u'3', u'8', u'9', u'a', u'c', u'h'};
    const std::uint32_t fill = 30 + random.below(60);
    for (std::int32_t i = 0; i < r.area(); ++i) {
        const std::int32_t x = r.xOf(i);
        const std::int32_t y = r.yOf(i);
        if (random.below(100) < fill) {
            r.placeBall(kTypes[random.below(sizeof kTypes / sizeof kTypes[0])], x, y, true);
        } else if (random.below(10) == 0) {
            r.placeBall(u'1', x, y);
        }
        if (random.below(12) == 0) {
            r.setLocked(x, y, true);
        }
    }
}

} // namespace

TEST(RulesHints, TheSearchFindsWhatThePlainStatementFinds) {
    BoardRules r;
    r.setLogging(false);
    BoardRandom random(2024);
    int hints = 0;
    for (int board = 0; board < 400; ++board) {
        randomBoard(r, random);
        const BoardRules::BestMove found = r.findBestTurn();
        const BoardRules::BestMove expected = plainBest(r);
        ASSERT_EQ(shown(r, found), shown(r, expected)) << "board " << board;
        hints += found.from >= 0 ? 1 : 0;
        // Every ball on its own, locked ones too.
        for (std::int32_t i = 0; i < r.area(); ++i) {
            if (r.cell(i).exists && r.cell(i).ball != 0) {
                ASSERT_EQ(shown(r, r.findBestTurnFor(r.xOf(i), r.yOf(i))), shown(r, plainBestFor(r, i)))
                    << "board " << board << ", ball at " << r.xOf(i) << "," << r.yOf(i);
            }
        }
    }
    EXPECT_GT(hints, 200) << "most boards have a hint";
}
