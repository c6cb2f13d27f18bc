#pragma once
// The board as the driver's `board` answer shows it, and a player's choice of move on it: lines first
// (most plates cleared, then the longest line), otherwise a ball put beside others of its colour; or,
// for a test that wants to lose, any move that makes no line.

#include <array>
#include <optional>
#include <string>
#include <vector>

struct BoardView {
    static constexpr int W = 17;
    static constexpr int H = 9;

    std::string balls, next, plates, locks;
    float origin_x = 0, origin_y = 0, cell_w = 0, cell_h = 0;
    bool won = false, lost = false, idle = false;

    // Reads an answer of `board`; none for "null" or anything else that is not a board.
    static std::optional<BoardView> parse(const std::string& line) {
        BoardView v;
        if (!text(line, "balls", v.balls) || !text(line, "next", v.next) || !text(line, "plates", v.plates) ||
            !text(line, "locks", v.locks) || v.balls.size() != W * H || v.plates.size() != W * H) {
            return std::nullopt;
        }
        std::array<float, 2> origin{}, cell{};
        if (!pair(line, "origin", origin) || !pair(line, "cell", cell)) {
            return std::nullopt;
        }
        v.origin_x = origin[0];
        v.origin_y = origin[1];
        v.cell_w = cell[0];
        v.cell_h = cell[1];
        v.won = flag(line, "won");
        v.lost = flag(line, "lost");
        v.idle = flag(line, "idle");
        return v;
    }

    struct Move {
        int from;
        int to;
    };

    bool isCell(int i) const { return plates[static_cast<std::size_t>(i)] != '-'; }
    bool free(int i) const { return isCell(i) && balls[static_cast<std::size_t>(i)] == '0'; }
    int plateCount() const {
        int n = 0;
        for (char p : plates) {
            n += p >= '1' && p <= '9' ? p - '0' : 0;
        }
        return n;
    }
    // The scene point at the centre of cell i.
    std::string point(int i) const {
        return std::to_string(origin_x + (static_cast<float>(i % W) + 0.5f) * cell_w) + " " +
               std::to_string(origin_y + (static_cast<float>(i / W) + 0.5f) * cell_h);
    }

    // The move a player looking for lines would make; none when no ball can move.
    std::optional<Move> bestMove() const { return choose(false); }
    // A move that makes no line, for losing on purpose; none when every move makes one or none is possible.
    std::optional<Move> moveWithoutLine() const { return choose(true); }

private:
    std::optional<Move> choose(bool avoid_lines) const {
        std::optional<Move> best;
        long best_value = -1;
        for (int from = 0; from < W * H; ++from) {
            const char c = balls[static_cast<std::size_t>(from)];
            if (!isCell(from) || c == '0' || locks[static_cast<std::size_t>(from)] == '1') {
                continue;
            }
            for (int to : reachable(from)) {
                const int line = longestLine(from, to, c);
                long value = 0;
                if (avoid_lines) {
                    if (line >= 3) {
                        continue;
                    }
                    value = 1;
                } else if (line >= 3) {
                    value = 100000L + 1000L * platesCleared(from, to, c) + line;
                } else {
                    value = 10L * line + (plates[static_cast<std::size_t>(to)] > '0' ? 5 : 0);
                }
                if (value > best_value) {
                    best_value = value;
                    best = Move{from, to};
                }
            }
        }
        return best;
    }

    // The free cells a ball at `from` can reach along free cells (4-neighbours).
    std::vector<int> reachable(int from) const {
        std::vector<int> found;
        std::vector<char> seen(W * H, 0);
        std::vector<int> queue{from};
        seen[static_cast<std::size_t>(from)] = 1;
        for (std::size_t k = 0; k < queue.size(); ++k) {
            const int i = queue[k];
            const int x = i % W, y = i / W;
            const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& s : steps) {
                const int nx = x + s[0], ny = y + s[1];
                const int n = ny * W + nx;
                if (nx < 0 || ny < 0 || nx >= W || ny >= H || seen[static_cast<std::size_t>(n)] || !free(n)) {
                    continue;
                }
                seen[static_cast<std::size_t>(n)] = 1;
                queue.push_back(n);
                found.push_back(n);
            }
        }
        return found;
    }

    char at(int from, int to, char c, int x, int y) const {
        if (x < 0 || y < 0 || x >= W || y >= H) {
            return '0';
        }
        const int i = y * W + x;
        return i == to ? c : i == from ? '0' : balls[static_cast<std::size_t>(i)];
    }

    // The cells of the lines of three or more through `to` once the ball of colour c stands there.
    std::vector<int> lineCells(int from, int to, char c) const {
        std::vector<int> cells;
        const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        for (const auto& d : dirs) {
            std::vector<int> run{to};
            for (int sign : {1, -1}) {
                for (int k = 1;; ++k) {
                    const int x = to % W + sign * k * d[0], y = to / W + sign * k * d[1];
                    if (at(from, to, c, x, y) != c) {
                        break;
                    }
                    run.push_back(y * W + x);
                }
            }
            if (run.size() >= 3) {
                cells.insert(cells.end(), run.begin(), run.end());
            }
        }
        return cells;
    }

    int longestLine(int from, int to, char c) const {
        const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
        int longest = 1;
        for (const auto& d : dirs) {
            int run = 1;
            for (int sign : {1, -1}) {
                for (int k = 1; at(from, to, c, to % W + sign * k * d[0], to / W + sign * k * d[1]) == c;
                     ++k) {
                    ++run;
                }
            }
            longest = std::max(longest, run);
        }
        return longest;
    }

    int platesCleared(int from, int to, char c) const {
        int n = 0;
        for (int i : lineCells(from, to, c)) {
            n += plates[static_cast<std::size_t>(i)] > '0' ? 1 : 0;
        }
        return n;
    }

    static bool text(const std::string& line, const std::string& key, std::string& value) {
        const std::size_t at = line.find("\"" + key + "\": \"");
        if (at == std::string::npos) {
            return false;
        }
        const std::size_t start = at + key.size() + 5;
        const std::size_t end = line.find('"', start);
        value = line.substr(start, end - start);
        return end != std::string::npos;
    }
    static bool pair(const std::string& line, const std::string& key, std::array<float, 2>& value) {
        const std::size_t at = line.find("\"" + key + "\": [");
        if (at == std::string::npos) {
            return false;
        }
        return std::sscanf(line.c_str() + at + key.size() + 5, "%f, %f", &value[0], &value[1]) == 2;
    }
    static bool flag(const std::string& line, const std::string& key) {
        return line.find("\"" + key + "\": true") != std::string::npos;
    }
};
