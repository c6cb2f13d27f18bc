#include "BotPlayer.h"

#include <algorithm>
#include <vector>

#include "rules/BallKind.h"
#include "rules/BoardRules.h"

namespace {

constexpr std::int32_t kDirections[4][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}};
constexpr std::int32_t kSteps[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
constexpr std::int32_t kNone = -1;

// How many of the best open-board moves are checked for walling off free cells, and how much a move
// pays for it: the loss of "openness" (the sum of the squared sizes of the free regions over the
// number of free cells: the expected area a ball can reach) relative to the free cells.
constexpr std::size_t kOpennessChecks = 4;
constexpr double kOpennessWeight = 8.0;

bool isActingSpecial(char16_t type) {
    return type == u'9' || type == u'b' || (type >= u'c' && type <= u'k');
}

// The board as the bot sees it: one entry per position, row-major.
class Snapshot {
public:
    explicit Snapshot(const BoardRules& board)
        : width(board.width()), height(board.height()), stride(board.width() + 2) {
        const std::size_t area = static_cast<std::size_t>(width * height);
        cells.assign(area, 0);
        locked.assign(area, 0);
        balls.assign(area, 0);
        plates.assign(area, 0);
        const std::size_t padded_area = static_cast<std::size_t>(stride * (height + 2));
        padded_cells.assign(padded_area, 0);
        padded_balls.assign(padded_area, 0);
        padded_plates.assign(padded_area, 0);
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                const BoardRules::Cell* cell = board.cellAt(x, y);
                const std::size_t i = index(x, y);
                if (cell != nullptr) {
                    cells[i] = 1;
                    locked[i] = cell->locked ? 1 : 0;
                    balls[i] = cell->ball;
                    plates[i] = cell->plates;
                    free_cells += cell->ball == 0 ? 1 : 0;
                    grown_balls += cell->ball != 0 ? 1 : 0;
                    const auto p = static_cast<std::size_t>(padded(x, y));
                    padded_cells[p] = 1;
                    padded_balls[p] = cell->ball < 128 ? static_cast<std::uint8_t>(cell->ball) : 0;
                    padded_plates[p] = cell->plates;
                }
            }
        }
        region = regions(kNone, kNone, &region_size);
    }

    std::size_t index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y * width + x);
    }
    // A position on the padded grids (a border of positions without a cell around the board).
    std::int32_t padded(std::int32_t x, std::int32_t y) const { return (y + 1) * stride + x + 1; }
    std::int32_t padded(std::int32_t i) const { return i == kNone ? kNone : padded(i % width, i / width); }
    bool exists(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height && cells[index(x, y)] != 0;
    }
    // The grown ball's type at a position (0 for none), with the cell `vacated` taken as empty (the
    // moving ball has left it).
    char16_t ballAt(std::size_t i, std::int32_t vacated) const {
        return static_cast<std::int32_t>(i) == vacated ? 0 : balls[i];
    }

    // Regions of free cells (4-connected, numbered from 0 in position order; kNone where not free), with
    // `vacated` counted free and `filled` counted taken. Sizes per region into `sizes` when given.
    std::vector<std::int32_t> regions(std::int32_t vacated, std::int32_t filled,
                                      std::vector<std::int32_t>* sizes) const {
        std::vector<std::int32_t> result(cells.size(), kNone);
        if (sizes != nullptr) {
            sizes->clear();
        }
        flood(vacated, filled, [&](std::int32_t size) {
            if (sizes != nullptr) {
                sizes->push_back(size);
            }
        });
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(cells.size()); ++i) {
            result[static_cast<std::size_t>(i)] = labels[static_cast<std::size_t>(padded(i))];
        }
        return result;
    }

    // Expected free area a ball can reach after `vacated` empties and `filled` fills.
    double openness(std::int32_t vacated, std::int32_t filled) const {
        double sum = 0.0;
        std::int32_t total = 0;
        flood(vacated, filled, [&](std::int32_t size) {
            sum += static_cast<double>(size) * size;
            total += size;
        });
        return total > 0 ? sum / total : 0.0;
    }

    // The same with no ball moved, from the regions already counted.
    double opennessNow() const {
        double sum = 0.0;
        std::int32_t total = 0;
        for (const std::int32_t size : region_size) {
            sum += static_cast<double>(size) * size;
            total += size;
        }
        return total > 0 ? sum / total : 0.0;
    }

    // Labels the free cells of the padded grid by region (`labels`), regions numbered in position
    // order, and tells `region_done` each region's size.
    template <typename Done> void flood(std::int32_t vacated, std::int32_t filled, Done&& region_done) const {
        const std::int32_t moved = padded(vacated);
        const std::int32_t taken = padded(filled);
        labels.resize(padded_cells.size());
        for (std::size_t p = 0; p < padded_cells.size(); ++p) {
            const auto here = static_cast<std::int32_t>(p);
            const bool free_here =
                padded_cells[p] != 0 && (padded_balls[p] == 0 || here == moved) && here != taken;
            labels[p] = free_here ? kUnlabelled : kNone;
        }
        std::int32_t next = 0;
        for (std::int32_t start = 0; start < static_cast<std::int32_t>(cells.size()); ++start) {
            const std::int32_t first = padded(start);
            if (labels[static_cast<std::size_t>(first)] != kUnlabelled) {
                continue;
            }
            std::int32_t size = 0;
            labels[static_cast<std::size_t>(first)] = next;
            pending.assign(1, first);
            while (!pending.empty()) {
                const std::int32_t p = pending.back();
                pending.pop_back();
                ++size;
                for (const std::int32_t n : {p - stride, p - 1, p + 1, p + stride}) {
                    if (labels[static_cast<std::size_t>(n)] == kUnlabelled) {
                        labels[static_cast<std::size_t>(n)] = next;
                        pending.push_back(n);
                    }
                }
            }
            region_done(size);
            ++next;
        }
    }

    std::int32_t width;
    std::int32_t height;
    std::int32_t stride;              // of the padded grids: width + 2
    std::vector<std::uint8_t> cells;  // 1 where the level has a cell
    std::vector<std::uint8_t> locked; // 1 where the cell is locked
    std::vector<char16_t> balls;      // grown balls' types, 0 for none
    std::vector<std::int32_t> plates;
    // The same on a grid with a border, for the line scans' inner loops (every ball type is below 128).
    std::vector<std::uint8_t> padded_cells;
    std::vector<std::uint8_t> padded_balls;
    std::vector<std::int32_t> padded_plates;
    std::vector<std::int32_t> region;
    std::vector<std::int32_t> region_size;
    std::int32_t free_cells = 0;
    std::int32_t grown_balls = 0;

private:
    static constexpr std::int32_t kUnlabelled = -2;
    mutable std::vector<std::int32_t> labels; // the last flood's, on the padded grid
    mutable std::vector<std::int32_t> pending;
};

// One direction through a target: the balls that would join a line with `reference` on both sides,
// their plates, the room for a line (those balls, the target and the free cells beyond, up to four
// each side) and partners one free cell away.
struct LineScan {
    std::int32_t matched = 0;
    std::int32_t plates = 0;
    std::int32_t room = 1;
    std::int32_t gaps = 0;
};

// How far a scan looked on each side of its target (side 0 along the direction, side 1 against it): a
// ball moved away from a cell beyond that changes nothing the scan saw.
struct Extent {
    std::int32_t side[2] = {0, 0};
    void saw(int which, std::int32_t k) { side[which] = std::max(side[which], k); }
};

LineScan scanLine(const Snapshot& s, char16_t reference, std::int32_t tx, std::int32_t ty, std::int32_t dx,
                  std::int32_t dy, std::int32_t vacated, Extent& extent) {
    LineScan scan;
    const std::uint8_t* balls = s.padded_balls.data();
    const std::uint8_t* cells = s.padded_cells.data();
    const bool* joins_row = BallKind::joinsTable()[reference < 128 ? reference : 0];
    const std::int32_t moved = s.padded(vacated);
    const std::int32_t target = s.padded(tx, ty);
    // The moving ball stands on `vacated`, which reads empty, so it never joins its own line.
    const auto joins = [&](std::int32_t p) { return p != moved && joins_row[balls[p]]; };
    const auto free = [&](std::int32_t p) { return cells[p] != 0 && (balls[p] == 0 || p == moved); };
    const std::int32_t forward = dy * s.stride + dx;
    for (const std::int32_t side : {1, -1}) {
        const int which = side > 0 ? 0 : 1;
        const std::int32_t step = side * forward;
        std::int32_t k = 1;
        std::int32_t p = target + step;
        std::int32_t matched = 0;
        extent.saw(which, k);
        while (joins(p)) {
            scan.plates += s.padded_plates[static_cast<std::size_t>(p)];
            ++matched;
            ++k;
            p += step;
            extent.saw(which, k);
        }
        std::int32_t free_run = 0;
        while (free_run < 4 && free(p)) {
            ++free_run;
            ++k;
            p += step;
            if (free_run < 4) {
                extent.saw(which, k);
            }
        }
        if (matched == 0 && free_run >= 1) {
            extent.saw(which, 2);
            if (joins(target + 2 * step)) {
                ++scan.gaps;
            }
        }
        scan.matched += matched;
        scan.room += matched + free_run;
    }
    return scan;
}

// The best line through (tx, ty) along one direction that `moving` would be part of there. A
// chameleon joins any plain colour, so for it every neighbouring ball is tried as the line's colour.
struct DirectionScan {
    LineScan best;
    Extent extent;
};

DirectionScan scanDirection(const Snapshot& s, char16_t moving, std::int32_t tx, std::int32_t ty,
                            const std::int32_t (&d)[2], std::int32_t vacated) {
    DirectionScan result;
    LineScan& direction_best = result.best;
    auto consider = [&](char16_t reference) {
        const LineScan scan = scanLine(s, reference, tx, ty, d[0], d[1], vacated, result.extent);
        if (scan.matched > direction_best.matched ||
            (scan.matched == direction_best.matched && scan.room > direction_best.room)) {
            direction_best = scan;
        }
    };
    consider(moving);
    if (moving == u'8') {
        for (const std::int32_t side : {1, -1}) {
            const std::int32_t x = tx + side * d[0];
            const std::int32_t y = ty + side * d[1];
            if (!s.exists(x, y)) {
                continue;
            }
            const char16_t n = s.ballAt(s.index(x, y), vacated);
            if (n != 0 && BallKind::joins(moving, n)) {
                consider(n);
            }
        }
    }
    return result;
}

// The four directions through a target taken together: the longest line (the first direction among
// equals) and how well the target sets up lines.
struct LineSummary {
    LineScan best;
    double setup = 0.0;

    void add(const LineScan& direction_best) {
        if (direction_best.room >= 3) {
            setup += 2.0 * direction_best.matched * direction_best.matched + 0.75 * direction_best.gaps;
        }
        if (direction_best.matched > best.matched) {
            best = direction_best;
        }
    }
};

// The scans of a chameleon through every free cell with no ball moved away, made once per choice: a
// chameleon moved to a target sees the same, except along the directions in which its own cell lies
// within what the scan looked at. (It tries its neighbours' colours as well, so it is scanned cell by
// cell; the plain colours have `PlainTargets`.)
class TargetScans {
public:
    const DirectionScan* find(char16_t type) const {
        for (std::size_t k = 0; k < types.size(); ++k) {
            if (types[k] == type) {
                return scans[k].data();
            }
        }
        return nullptr;
    }
    const DirectionScan* make(const Snapshot& s, char16_t type) {
        types.push_back(type);
        scans.emplace_back(s.cells.size() * 4);
        std::vector<DirectionScan>& table = scans.back();
        for (std::size_t t = 0; t < s.cells.size(); ++t) {
            if (s.region[t] == kNone) {
                continue;
            }
            const auto tx = static_cast<std::int32_t>(t) % s.width;
            const auto ty = static_cast<std::int32_t>(t) / s.width;
            for (std::size_t d = 0; d < 4; ++d) {
                table[t * 4 + d] = scanDirection(s, type, tx, ty, kDirections[d], kNone);
            }
        }
        return table.data();
    }

private:
    std::vector<char16_t> types;
    std::vector<std::vector<DirectionScan>> scans;
};

// Where a cell lies from a target along a direction: the side (0 along it, 1 against it) and the
// distance, or false when it is not on that line.
bool onLine(std::int32_t tx, std::int32_t ty, std::int32_t ox, std::int32_t oy, const std::int32_t (&d)[2],
            int& which, std::int32_t& distance) {
    const std::int32_t dx = ox - tx;
    const std::int32_t dy = oy - ty;
    std::int32_t k = 0;
    if (d[0] == 0) {
        if (dx != 0) {
            return false;
        }
        k = dy * d[1];
    } else if (d[1] == 0) {
        if (dy != 0) {
            return false;
        }
        k = dx * d[0];
    } else {
        if (dx * d[1] != dy * d[0]) {
            return false;
        }
        k = dx * d[0];
    }
    if (k == 0) {
        return false;
    }
    which = k > 0 ? 0 : 1;
    distance = k > 0 ? k : -k;
    return true;
}

// The line summary of a ball of type `type` moved from `o` to the free cell `t`, from the type's scans
// with nothing moved, scanning again only where the ball's own cell was within sight.
LineSummary lineAtTarget(const Snapshot& s, const DirectionScan* scans, char16_t type, std::int32_t o,
                         std::int32_t t) {
    const std::int32_t tx = t % s.width;
    const std::int32_t ty = t / s.width;
    const std::int32_t ox = o % s.width;
    const std::int32_t oy = o / s.width;
    LineSummary summary;
    for (std::size_t d = 0; d < 4; ++d) {
        const DirectionScan& seen = scans[static_cast<std::size_t>(t) * 4 + d];
        int which = 0;
        std::int32_t distance = 0;
        if (onLine(tx, ty, ox, oy, kDirections[d], which, distance) && distance <= seen.extent.side[which]) {
            summary.add(scanDirection(s, type, tx, ty, kDirections[d], o).best);
        } else {
            summary.add(seen.best);
        }
    }
    return summary;
}

// Whether a ball that joins the line (`joins_row`) stands one or two steps from the padded position
// `p0` along direction `d`, either way: without one, a plain colour's scan there sets up nothing.
bool partnerNear(const Snapshot& s, const bool* joins_row, std::int32_t p0, std::size_t d) {
    const std::int32_t step = kDirections[d][1] * s.stride + kDirections[d][0];
    const auto joins_at = [&](std::int32_t q) {
        return q >= 0 && q < static_cast<std::int32_t>(s.padded_balls.size()) &&
               joins_row[s.padded_balls[static_cast<std::size_t>(q)]];
    };
    return joins_at(p0 + step) || joins_at(p0 - step) || joins_at(p0 + 2 * step) || joins_at(p0 - 2 * step);
}

// What a plain colour's moves are worth on this board, made once per choice and colour. A target's gain
// is what it sets up (`LineSummary::setup`) weighted by its plates; it depends on the colour alone,
// except along the line through the moving ball's own cell, which the ball leaves.
//
// Only a free cell with plates, or with a ball that joins the colour one or two steps away along a
// line, can gain anything (a scan counts the neighbours that join the line and, past one free cell, a
// partner two steps away): those are the candidates, scanned once and kept in order of gain (position
// order among equals). Every other target gains nothing.
class PlainTargets {
public:
    PlainTargets(const Snapshot& s, char16_t colour, const std::vector<std::int32_t>& plated_free)
        : type(colour) {
        slot.assign(s.cells.size(), kNone);
        const auto add = [&](std::int32_t t) {
            if (slot[static_cast<std::size_t>(t)] == kNone) {
                slot[static_cast<std::size_t>(t)] = static_cast<std::int32_t>(candidates.size());
                candidates.push_back(t);
            }
        };
        const bool* joins_row = BallKind::joinsTable()[colour < 128 ? colour : 0];
        for (std::int32_t j = 0; j < static_cast<std::int32_t>(s.cells.size()); ++j) {
            const char16_t ball = s.balls[static_cast<std::size_t>(j)];
            if (ball == 0 || ball >= 128 || !joins_row[ball]) {
                continue;
            }
            for (const auto& d : kDirections) {
                for (const std::int32_t k : {1, 2, -1, -2}) {
                    const std::int32_t x = j % s.width + k * d[0];
                    const std::int32_t y = j / s.width + k * d[1];
                    if (s.exists(x, y) && s.region[s.index(x, y)] != kNone) {
                        add(static_cast<std::int32_t>(s.index(x, y)));
                    }
                }
            }
        }
        // Cells with plates and no partner near gain their plates' worth alone, and need no scan.
        scanned = candidates.size();
        for (const std::int32_t t : plated_free) {
            add(t);
        }
        scans.resize(scanned * 4);
        gains.resize(candidates.size());
        ranked.resize(candidates.size());
        for (std::size_t c = scanned; c < candidates.size(); ++c) {
            const std::int32_t p = s.plates[static_cast<std::size_t>(candidates[c])];
            gains[c] = 0.0 * (1.0 + p) + 0.5 * p;
            ranked[c] = static_cast<std::int32_t>(c);
        }
        for (std::size_t c = 0; c < scanned; ++c) {
            const std::int32_t t = candidates[c];
            LineSummary summary;
            const std::int32_t p0 = s.padded(t);
            for (std::size_t d = 0; d < 4; ++d) {
                // A direction without a partner one or two steps away sets up nothing; its scan looked
                // at most four cells far each way.
                if (!partnerNear(s, joins_row, p0, d)) {
                    scans[c * 4 + d].extent.side[0] = 4;
                    scans[c * 4 + d].extent.side[1] = 4;
                    continue;
                }
                scans[c * 4 + d] = scanDirection(s, colour, t % s.width, t / s.width, kDirections[d], kNone);
                summary.add(scans[c * 4 + d].best);
            }
            const std::int32_t p = s.plates[static_cast<std::size_t>(t)];
            gains[c] = summary.setup * (1.0 + p) + 0.5 * p;
            ranked[c] = static_cast<std::int32_t>(c);
        }
        std::sort(ranked.begin(), ranked.end(), [this](std::int32_t a, std::int32_t b) {
            const double ga = gains[static_cast<std::size_t>(a)];
            const double gb = gains[static_cast<std::size_t>(b)];
            return ga != gb
                       ? ga > gb
                       : candidates[static_cast<std::size_t>(a)] < candidates[static_cast<std::size_t>(b)];
        });
    }

    char16_t type;
    std::vector<std::int32_t> slot;       // per position: its candidate's number, kNone when none
    std::vector<std::int32_t> candidates; // positions
    std::size_t scanned = 0;              // the first candidates, those with a partner near
    std::vector<DirectionScan> scans;     // four a scanned candidate, as `kDirections`
    std::vector<double> gains;            // a candidate's gain
    std::vector<std::int32_t> ranked;     // candidate numbers by gain, highest first
};

// The best few candidates by value, the earlier one first among equals (as a stable sort of all of
// them in the order they came would rank them).
template <std::size_t N> class BestFew {
public:
    void offer(double value, std::int32_t from, std::int32_t to) {
        const std::size_t index = count++;
        std::size_t at = kept;
        while (at > 0 && value > entries[at - 1].value) {
            --at;
        }
        if (at >= N) {
            return;
        }
        for (std::size_t k = std::min(kept, N - 1); k > at; --k) {
            entries[k] = entries[k - 1];
        }
        entries[at] = {value, from, to, index};
        kept = std::min(kept + 1, N);
    }
    bool empty() const { return count == 0; }
    std::size_t size() const { return kept; }
    struct Entry {
        double value;
        std::int32_t from;
        std::int32_t to;
        std::size_t index;
    };
    const Entry& operator[](std::size_t k) const { return entries[k]; }

private:
    Entry entries[N] = {};
    std::size_t kept = 0;
    std::size_t count = 0;
};

// What an acting special ball would do: cells cleared plus plates, and how many balls it takes off.
struct Effect {
    double worth = 0.0;
    std::int32_t removed = 0;

    // One hit on a position: a ball removed (and its plate) or a lock opened.
    void hit(const Snapshot& s, std::size_t i, std::int32_t vacated) {
        if (s.ballAt(i, vacated) == 0) {
            return;
        }
        if (s.locked[i] != 0) {
            worth += 1.0;
            return;
        }
        worth += 1.0 + (s.plates[i] > 0 ? 1.0 : 0.0);
        ++removed;
    }
};

// What an acting special ball does when moved from `o` to `t` (its own removal takes a plate off `t`).
Effect specialEffect(const Snapshot& s, char16_t type, std::int32_t o, std::int32_t t) {
    const std::int32_t tx = t % s.width;
    const std::int32_t ty = t / s.width;
    Effect effect;
    // Leaving a plated cell opens it to lines again.
    effect.worth = (s.plates[static_cast<std::size_t>(t)] > 0 ? 1.0 : 0.0) +
                   (s.plates[static_cast<std::size_t>(o)] > 0 ? 1.0 : 0.0);
    if (type == u'9') {
        for (std::int32_t x = tx - 1; x <= tx + 1; ++x) {
            for (std::int32_t y = ty - 1; y <= ty + 1; ++y) {
                if ((x != tx || y != ty) && s.exists(x, y)) {
                    effect.hit(s, s.index(x, y), o);
                }
            }
        }
    } else if (type == u'b') {
        // Two growth steps without new balls, at no cost: a move of its own counts no move.
        effect.worth += BotPlayer::kSpecialWorth;
    } else if (type >= u'c' && type <= u'g') {
        const BallKind::RemoverColours remover = BallKind::removerColours(type);
        for (std::size_t i = 0; i < s.balls.size(); ++i) {
            const char16_t n = s.ballAt(i, o);
            if (n != 0 && (n == remover.first || n == remover.second)) {
                effect.hit(s, i, o);
            }
        }
    } else if (type >= u'h' && type <= u'k') {
        static constexpr std::int32_t kRays[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        const auto& ray = kRays[type - u'h'];
        for (const std::int32_t side : {1, -1}) {
            for (std::int32_t k = 1;; ++k) {
                const std::int32_t x = tx + side * k * ray[0];
                const std::int32_t y = ty + side * k * ray[1];
                if (x < 0 || y < 0 || x >= s.width || y >= s.height) {
                    break;
                }
                if (s.exists(x, y)) {
                    effect.hit(s, s.index(x, y), o);
                }
            }
        }
    }
    return effect;
}

struct Candidate {
    double value = 0.0;
    std::int32_t from = kNone;
    std::int32_t to = kNone;
};

BotMove toMove(const Snapshot& s, std::int32_t from, std::int32_t to) {
    return BotMove{from % s.width, from / s.width, to % s.width, to / s.width};
}

} // namespace

std::optional<BotMove> BotPlayer::choose(BoardRules& board) {
    const Snapshot s(board);

    Candidate line; // the best move that completes a line
    if (const BoardRules::BestMove turn = board.findBestTurn(); turn.from >= 0) {
        line.value = turn.value;
        line.from = turn.from;
        line.to = turn.to;
    }
    const bool line_found = line.from != kNone;
    Candidate special;                   // the best acting special ball
    BestFew<kOpennessChecks> open_moves; // the best moves that keep the board open
    Candidate fallback;                  // any possible move, for a board where nothing else is left
    TargetScans target_scans;

    const auto area = static_cast<std::int32_t>(s.cells.size());
    std::vector<std::int32_t> plated_free;
    for (std::int32_t t = 0; t < area; ++t) {
        if (s.region[static_cast<std::size_t>(t)] != kNone && s.plates[static_cast<std::size_t>(t)] > 0) {
            plated_free.push_back(t);
        }
    }
    std::vector<PlainTargets> plain_targets;
    plain_targets.reserve(7);
    // The targets of the ball at hand whose scans its own cell changes, marked with the ball's stamp.
    std::vector<std::uint32_t> rescanned(s.cells.size(), 0);
    std::uint32_t stamp = 0;
    struct Offer {
        std::int32_t to;
        double value;
    };
    std::vector<Offer> offers;
    std::vector<char> reachable_region;
    for (std::int32_t x = 0; x < s.width; ++x) {
        for (std::int32_t y = 0; y < s.height; ++y) {
            const auto o = static_cast<std::int32_t>(s.index(x, y));
            const char16_t type = s.balls[static_cast<std::size_t>(o)];
            if (type == 0 || s.locked[static_cast<std::size_t>(o)] != 0) {
                continue;
            }
            // The regions of free cells next to the ball are where it can go.
            reachable_region.assign(s.region_size.size(), 0);
            bool any = false;
            for (const auto& step : kSteps) {
                const std::int32_t nx = x + step[0];
                const std::int32_t ny = y + step[1];
                if (s.exists(nx, ny) && s.region[s.index(nx, ny)] != kNone) {
                    reachable_region[static_cast<std::size_t>(s.region[s.index(nx, ny)])] = 1;
                    any = true;
                }
            }
            if (!any) {
                continue;
            }
            const auto reaches = [&](std::int32_t t) {
                const std::int32_t r = s.region[static_cast<std::size_t>(t)];
                return r != kNone && reachable_region[static_cast<std::size_t>(r)] != 0;
            };
            if (fallback.from == kNone) {
                for (std::int32_t t = 0; t < area; ++t) {
                    if (reaches(t)) {
                        fallback = {0.0, o, t};
                        break;
                    }
                }
            }
            if (type >= u'1' && type <= u'7') {
                if (line_found) {
                    continue; // a move that completes a line wins over every move that keeps the board open
                }
                // A plain colour: only the few best targets of each kind can be among the best moves,
                // so only they are offered, in position order as a walk over every target would.
                const PlainTargets* plain = nullptr;
                for (const PlainTargets& known : plain_targets) {
                    if (known.type == type) {
                        plain = &known;
                    }
                }
                if (plain == nullptr) {
                    plain = &plain_targets.emplace_back(s, type, plated_free);
                }
                const bool* joins_row = BallKind::joinsTable()[type];
                LineSummary here;
                for (std::size_t d = 0; d < 4; ++d) {
                    if (partnerNear(s, joins_row, s.padded(x, y), d)) {
                        here.add(scanDirection(s, type, x, y, kDirections[d], kNone).best);
                    }
                }
                const std::int32_t origin_plates = s.plates[static_cast<std::size_t>(o)];
                const double origin_loss = here.setup * (1.0 + origin_plates) + 0.5 * origin_plates;
                offers.clear();
                ++stamp;
                // The targets along the lines through the ball's cell whose scan looked as far as the
                // ball: scanned again with the cell empty. A walk along a line stops at a ball that
                // does not join the colour, which no scan looks past.
                for (std::size_t d = 0; d < 4; ++d) {
                    for (const std::int32_t side : {1, -1}) {
                        const int toward_ball = side > 0 ? 1 : 0;
                        for (std::int32_t k = 1;; ++k) {
                            const std::int32_t tx = x + side * k * kDirections[d][0];
                            const std::int32_t ty = y + side * k * kDirections[d][1];
                            if (!s.exists(tx, ty)) {
                                break;
                            }
                            const auto t = static_cast<std::int32_t>(s.index(tx, ty));
                            const char16_t ball = s.balls[static_cast<std::size_t>(t)];
                            if (ball != 0) {
                                if (ball < 128 && joins_row[ball]) {
                                    continue;
                                }
                                break;
                            }
                            if (!reaches(t)) {
                                continue;
                            }
                            // A target without a partner near sets up nothing in any direction, and
                            // its scan looked at most four cells far.
                            std::int32_t c = plain->slot[static_cast<std::size_t>(t)];
                            if (c != kNone && static_cast<std::size_t>(c) >= plain->scanned) {
                                c = kNone; // no partner near: as any other such target
                            }
                            const std::int32_t seen = c == kNone
                                                          ? 4
                                                          : plain->scans[static_cast<std::size_t>(c) * 4 + d]
                                                                .extent.side[toward_ball];
                            if (k > seen) {
                                continue;
                            }
                            LineSummary summary;
                            for (std::size_t e = 0; e < 4; ++e) {
                                if (e == d) {
                                    summary.add(scanDirection(s, type, tx, ty, kDirections[e], o).best);
                                } else if (c != kNone) {
                                    summary.add(plain->scans[static_cast<std::size_t>(c) * 4 + e].best);
                                } else {
                                    summary.add(LineScan{});
                                }
                            }
                            const std::int32_t p = s.plates[static_cast<std::size_t>(t)];
                            offers.push_back({t, summary.setup * (1.0 + p) + 0.5 * p - origin_loss});
                            rescanned[static_cast<std::size_t>(t)] = stamp;
                        }
                    }
                }
                // The best targets that gain something, then the first ones that gain nothing.
                std::size_t taken = 0;
                for (const std::int32_t c : plain->ranked) {
                    const double gain = plain->gains[static_cast<std::size_t>(c)];
                    if (!(gain > 0.0) || taken == kOpennessChecks) {
                        break;
                    }
                    const std::int32_t t = plain->candidates[static_cast<std::size_t>(c)];
                    if (rescanned[static_cast<std::size_t>(t)] != stamp && reaches(t)) {
                        offers.push_back({t, gain - origin_loss});
                        ++taken;
                    }
                }
                taken = 0;
                for (std::int32_t t = 0; t < area && taken < kOpennessChecks; ++t) {
                    if (rescanned[static_cast<std::size_t>(t)] == stamp || !reaches(t)) {
                        continue;
                    }
                    const std::int32_t c = plain->slot[static_cast<std::size_t>(t)];
                    if (c == kNone || !(plain->gains[static_cast<std::size_t>(c)] > 0.0)) {
                        offers.push_back({t, 0.0 - origin_loss});
                        ++taken;
                    }
                }
                std::sort(offers.begin(), offers.end(),
                          [](const Offer& a, const Offer& b) { return a.to < b.to; });
                for (const Offer& offer : offers) {
                    open_moves.offer(offer.value, o, offer.to);
                }
                continue;
            }
            double origin_loss = 0.0;
            const DirectionScan* scans = nullptr;
            if (!isActingSpecial(type) && type != u'a') {
                LineSummary here;
                for (const auto& d : kDirections) {
                    here.add(scanDirection(s, type, x, y, d, kNone).best);
                }
                const std::int32_t p = s.plates[static_cast<std::size_t>(o)];
                origin_loss = here.setup * (1.0 + p) + 0.5 * p;
                scans = target_scans.find(type);
                if (scans == nullptr) {
                    scans = target_scans.make(s, type);
                }
            }
            for (std::int32_t t = 0; t < area; ++t) {
                if (!reaches(t)) {
                    continue;
                }
                const std::int32_t target_plates = s.plates[static_cast<std::size_t>(t)];
                if (isActingSpecial(type)) {
                    // A special ball that would take the last grown balls is kept: its move ends no
                    // move, so the waiting new balls would never grow and nothing could move again.
                    const Effect effect = specialEffect(s, type, o, t);
                    if (effect.worth > special.value && s.grown_balls - 1 - effect.removed > 0) {
                        special = {effect.worth, o, t};
                    }
                    continue;
                }
                if (type == u'a') {
                    const std::int32_t p = s.plates[static_cast<std::size_t>(o)];
                    if (p > 0 && target_plates == 0) {
                        open_moves.offer(2.0 * p, o, t);
                    }
                    continue;
                }
                const LineSummary summary = lineAtTarget(s, scans, type, o, t);
                const LineScan& best = summary.best;
                if (type == u'8' && best.matched >= 2) {
                    // A chameleon completing a line: valued as the hint search values a line.
                    const double value = best.matched + 1 + best.plates + target_plates -
                                         s.plates[static_cast<std::size_t>(o)];
                    if (value > line.value) {
                        line = {value, o, t};
                    }
                }
                const double gain = summary.setup * (1.0 + target_plates) + 0.5 * target_plates;
                open_moves.offer(gain - origin_loss, o, t);
            }
        }
    }

    if (line.from != kNone || special.from != kNone) {
        if (special.from != kNone && special.value > line.value) {
            return toMove(s, special.from, special.to);
        }
        if (line.from != kNone) {
            return toMove(s, line.from, line.to);
        }
        if (special.value >= kSpecialWorth || open_moves.empty()) {
            return toMove(s, special.from, special.to);
        }
    }
    if (open_moves.empty()) {
        if (fallback.from == kNone) {
            return std::nullopt;
        }
        return toMove(s, fallback.from, fallback.to);
    }

    // The best few by value (scan order among equals) are checked for walling off free cells.
    const double open_now = s.opennessNow();
    const double free_cells = std::max(1, s.free_cells);
    std::size_t chosen = 0;
    double chosen_value = 0.0;
    for (std::size_t k = 0; k < open_moves.size(); ++k) {
        const auto& c = open_moves[k];
        const double loss = std::max(0.0, open_now - s.openness(c.from, c.to)) / free_cells;
        const double value = c.value - kOpennessWeight * loss;
        if (k == 0 || value > chosen_value) {
            chosen = k;
            chosen_value = value;
        }
    }
    return toMove(s, open_moves[chosen].from, open_moves[chosen].to);
}
