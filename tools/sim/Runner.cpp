/*
 * Reads commands line by line and answers each with one line of JSON, leaving the loading, the
 * playing and the hint to the derived runner. A line is split into words and matched by its first
 * word and word count, and all answers leave through `reply`, which decides when to flush. Faulty
 * commands are answered with an error and the session goes on; `quit` or the end of the input
 * stops it.
 */
#include "Runner.h"

#include "BoardState.h"

#include <charconv>
#include <vector>

#include "core/KSJson.h"
#include "core/KSLog.h"
#include "core/KSRandom.h"

namespace {

// Returns the number of words in the line even when it exceeds `room`, storing only those that
// fit, so a caller can tell surplus words from a full array. The stored views point into `line`,
// which must outlive them.
std::size_t splitWords(const std::string& line, std::string_view* words, std::size_t room) {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n' ||
                                   line[i] == '\v' || line[i] == '\f')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n' ||
                                    line[i] == '\v' || line[i] == '\f')) {
            ++i;
        }
        if (i > start) {
            if (n < room) {
                words[n] = std::string_view(line).substr(start, i - start);
            }
            ++n;
        }
    }
    return n;
}

// The whole text must be used up: `12` passes, while `12x`, `+3` and a number too large for an int
// fail.
bool parseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

void Runner::seedGenerator(std::uint32_t seed) {
    KSResetRand(); // the level starts from a known place in the sequence, whatever ran before
    // The product is taken in 64 bits, as a large seed times the stride could wrap in 32 and land
    // on another seed's place.
    for (std::uint64_t i = 0, n = std::uint64_t{seed} * kSeedStride; i < n; ++i) {
        KSRand();
    }
}

void Runner::start(const std::string& level_file, std::uint32_t seed) {
    load(level_file, seed);
    reply(boardStateLine(rules()));
}

void Runner::run(std::istream& in) {
    // Lets `reply` see whether more input is waiting; it is cleared at the end because the stream
    // belongs to the caller.
    input = &in;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!execute(line)) {
            break;
        }
    }
    // Replies given while more input was waiting may not have been flushed yet.
    out.flush();
    input = nullptr;
}

bool Runner::execute(const std::string& line) {
    std::string_view w[6];
    const std::size_t count = splitWords(line, w, 6);
    if (count == 0) {
        error("empty command");
        return true;
    }
    const std::string_view command = w[0];
    if (command == "quit" && count == 1) {
        return false;
    }
    if (command == "state" && count == 1) {
        reply(boardStateLine(rules()));
    } else if (command == "hint" && count == 1) {
        const BoardRules::BestMove best = hint();
        if (best.from < 0) {
            reply("{\"hint\": null}");
        } else {
            const BoardRules& r = rules();
            const auto at = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };
            reply(KSFormat("{\"hint\": [%u, %u, %u, %u, %u]}", at(r.xOf(best.from)), at(r.yOf(best.from)),
                           at(r.xOf(best.to)), at(r.yOf(best.to)), best.value));
        }
    } else if (command == "move") {
        int v[4] = {0, 0, 0, 0};
        // Checked before the words are read, since with fewer than five some of `w[1]` to `w[4]`
        // would be empty.
        if (count != 5) {
            error("move takes four numbers: X1 Y1 X2 Y2");
            return true;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (!parseInt(w[i + 1], v[i])) {
                error("not a whole number: " + std::string(w[i + 1]));
                return true;
            }
        }
        move(v[0], v[1], v[2], v[3]);
    } else if (command == "quit" || command == "state" || command == "hint") {
        error(std::string(command) + " takes no arguments");
    } else {
        error("unknown command: " + std::string(command));
    }
    return true;
}

void Runner::move(int x1, int y1, int x2, int y2) {
    // The state is sent after a refused move too, so the reply has the same form either way and
    // differs in its last field.
    const bool possible = play(x1, y1, x2, y2);
    line_buffer.clear();
    appendBoardStateLine(line_buffer, rules());
    // This relies on the state line ending in the brace itself, without a line break after it.
    line_buffer.pop_back(); // the closing brace
    line_buffer += possible ? ", \"rejected\": false}" : ", \"rejected\": true}";
    reply(line_buffer);
}

void Runner::reply(const std::string& json) {
    out << json << '\n';
    // A program that pairs requests and replies waits for each reply; a script piped in does not, and
    // is answered in large writes.
    if (input == nullptr || input->rdbuf()->in_avail() <= 0) {
        out.flush();
    }
}

void Runner::error(const std::string& message) {
    reply("{\"error\": " + KSJsonString(message) + "}");
}
