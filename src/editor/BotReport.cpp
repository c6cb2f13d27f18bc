/*
 * Reads the first line of a JSON file as the results of a series of games and words them as a
 * one-line summary. A small recursive reader turns the text into property-list values, from which
 * parse picks its fields. Malformed text, or a missing count of games or wins, gives no report at
 * all. The medians for moves and time stay empty when absent, and the summary leaves out the parts
 * that have nothing to tell.
 */
#include "editor/BotReport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/PropertyList.h"

namespace {

// A small reader of JSON text into property-list values (objects become dictionaries, null none).
class JsonReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit JsonReader(std::string_view text) : text(text) {}

    // The one value of the whole text; none when it is not JSON.
    std::optional<PlistValue> document() {
        std::optional<PlistValue> value = readValue(0);
        skipSpace();
        // Anything but white space after the value makes the whole text invalid, so "{} x" is
        // refused.
        if (!value || at != text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    // Bounds the recursion. The outermost value has depth 0, so 17 nested levels are read and a
    // value on an 18th makes the text invalid.
    static constexpr int kMaxDepth = 16;

    void skipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
    }
    bool take(char c) {
        skipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    bool takeWord(std::string_view word) {
        // Needs `at` within the text, which readValue has checked. Only the prefix is compared:
        // "nullx" passes here, and the left-over "x" fails at the caller's next check.
        if (text.substr(at, word.size()) == word) {
            at += word.size();
            return true;
        }
        return false;
    }

    std::optional<PlistValue> readValue(int depth) {
        skipSpace();
        if (at >= text.size() || depth > kMaxDepth) {
            return std::nullopt;
        }
        const char c = text[at];
        if (c == '{') {
            return readObject(depth);
        }
        if (c == '[') {
            return readArray(depth);
        }
        if (c == '"') {
            std::optional<std::string> s = readString();
            return s ? std::optional<PlistValue>(PlistValue(*s)) : std::nullopt;
        }
        if (takeWord("true")) {
            return PlistValue(true);
        }
        if (takeWord("false")) {
            return PlistValue(false);
        }
        if (takeWord("null")) {
            return PlistValue();
        }
        // Whatever is left must be a number; readNumber refuses a character that cannot belong to
        // one.
        return readNumber();
    }

    std::optional<PlistValue> readObject(int depth) {
        ++at;
        PlistValue object = PlistValue::makeDictionary();
        if (take('}')) {
            return object;
        }
        // A comma must be followed by another key, so {"a":1,} is refused. A missing comma ends
        // the loop, and the closing brace is then required.
        do {
            skipSpace();
            std::optional<std::string> key =
                at < text.size() && text[at] == '"' ? readString() : std::nullopt;
            if (!key || !take(':')) {
                return std::nullopt;
            }
            std::optional<PlistValue> value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            object.asDictionary()->set(*key, *value);
        } while (take(','));
        return take('}') ? std::optional<PlistValue>(object) : std::nullopt;
    }

    std::optional<PlistValue> readArray(int depth) {
        ++at;
        PlistValue array = PlistValue::makeArray();
        if (take(']')) {
            return array;
        }
        do {
            // After a trailing comma, as in [1,], this meets the bracket and fails, which refuses
            // the array.
            std::optional<PlistValue> value = readValue(depth + 1);
            if (!value) {
                return std::nullopt;
            }
            array.asArray()->append(*value);
        } while (take(','));
        return take(']') ? std::optional<PlistValue>(array) : std::nullopt;
    }

    // Expects `at` on the opening quote and leaves it just behind the closing one. Text that ends
    // before the closing quote gives none.
    std::optional<std::string> readString() {
        ++at; // the opening quote
        std::string out;
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at >= text.size()) {
                return std::nullopt;
            }
            const char e = text[at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned code = 0;
                if (at + 4 > text.size()) {
                    return std::nullopt;
                }
                auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + at + 4, code, 16);
                // from_chars stops quietly at the first character that is no hex digit, so the end
                // pointer must show that all four were used: "00e9" gives 0xE9, while "00g9" is
                // refused.
                if (ec != std::errc() || ptr != text.data() + at + 4) {
                    return std::nullopt;
                }
                at += 4;
                KSAppendUtf8(out, code); // a surrogate half stands alone: the reports hold none
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Collects the characters a number may contain, then requires from_chars to use all of them.
    // "1-2" stops after the 1 and is refused, as is "+5", since from_chars takes no leading plus.
    std::optional<PlistValue> readNumber() {
        const std::size_t start = at;
        while (at < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '-' || text[at] == '+' ||
                text[at] == '.' || text[at] == 'e' || text[at] == 'E')) {
            ++at;
        }
        double value = 0.0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + at, value);
        if (at == start || ec != std::errc() || ptr != text.data() + at || !std::isfinite(value)) {
            return std::nullopt;
        }
        return PlistValue(value);
    }

    std::string_view text;
    // The next unread byte. It never moves back; after a failure its place no longer matters,
    // because the whole text is given up.
    std::size_t at = 0;
};

// The limit lies below 2^32, so the cast is always defined. Negative, larger and NaN values give
// 0, and a fraction is cut: 2.9 becomes 2.
std::uint32_t count(const PlistDictionary& d, const char* key) {
    const double v = d.get(key).doubleValue();
    return v > 0.0 && v < 4e9 ? static_cast<std::uint32_t>(v) : 0u;
}

// Keeps a missing value apart from a real 0, so that the summary can leave it out.
std::optional<double> numberOrNone(const PlistDictionary& d, const char* key) {
    const PlistValue* v = d.find(key);
    return v != nullptr && v->isNumber() ? std::optional<double>(v->doubleValue()) : std::nullopt;
}

// "33" for a whole number, "37.5" otherwise.
std::string shortNumber(double v) {
    return std::floor(v) == v ? KSFormat("%i", static_cast<long long>(v)) : KSFormat("%.1f", v);
}

} // namespace

std::optional<BotReport> BotReport::parse(std::string_view line) {
    std::optional<PlistValue> value = JsonReader(line).document();
    // An empty reference stands both for text that is not JSON and for a value that is not an
    // object.
    const PlistDictionaryRef& d = value ? value->asDictionary() : PlistDictionaryRef();
    if (!d || !d->get("games").isNumber() || !d->get("wins").isNumber()) {
        return std::nullopt;
    }
    BotReport r;
    r.games = count(*d, "games");
    r.wins = count(*d, "wins");
    r.losses = count(*d, "losses");
    r.endless = d->get("endless").boolValue();
    r.median_moves = numberOrNone(*d, "median_moves");
    r.median_time = numberOrNone(*d, "median_time");
    r.median_score = d->get("median_score").doubleValue();
    if (const PlistArrayRef& plates = d->get("plates_left").asArray()) {
        for (const PlistValue& p : *plates) {
            r.plates_left.push_back(p.intValue());
        }
    }
    const std::string ends = d->get("ends").stringValue();
    // Counts letters: "SUS" gives 2 stuck and 1 unfinished.
    r.stuck = static_cast<std::uint32_t>(std::count(ends.begin(), ends.end(), 'S'));
    r.unfinished = static_cast<std::uint32_t>(std::count(ends.begin(), ends.end(), 'U'));
    if (ends.empty()) {
        // Without the letters, every game that neither won nor lost counts as unfinished.
        r.unfinished = count(*d, "unfinished");
    }
    return r;
}

std::optional<BotReport> BotReport::readFile(const std::string& path) {
    std::optional<std::string> text = KSReadFile(path);
    if (!text) {
        return std::nullopt;
    }
    const std::size_t end = text->find('\n');
    // Without a line break `end` is npos and the whole text is taken. A "\r" before the break is
    // skipped as white space.
    return parse(std::string_view(*text).substr(0, end));
}

std::string BotReport::pathFor(const std::string& level_file) {
    static constexpr std::string_view kSuffix = ".plist.xml";
    std::string base = level_file;
    // "a.plist.xml" gives "a.bot.json", and a name without the suffix just gets the ending added.
    // A name that is nothing but the suffix is kept whole, so the base never becomes empty.
    if (base.size() > kSuffix.size() && base.ends_with(kSuffix)) {
        base.resize(base.size() - kSuffix.size());
    }
    return base + ".bot.json";
}

std::string BotReport::summary() const {
    // 100.0 comes first so that the division is done in floating point: 2 wins of 3 give 67. No
    // games give 0 instead of a division by zero.
    const long long percent = games > 0 ? std::llround(100.0 * wins / games) : 0;
    std::string text = KSFormat("Won %u of %u (%i %%)", wins, games, percent);
    if (median_moves && median_time) {
        text += KSFormat(", a win takes %@ moves and %.1f s", shortNumber(*median_moves), *median_time);
    }
    if (losses > 0) {
        text += KSFormat(" · lost %u", losses);
        // An endless level tells the median score in place of the plates left.
        if (endless) {
            text += KSFormat(", median score %@", shortNumber(median_score));
        } else if (!plates_left.empty()) {
            // The list is not empty here, so both iterators may be dereferenced. Equal ends are
            // told as one number: 3 and 3 give "with 3 plates left".
            const auto [low, high] = std::minmax_element(plates_left.begin(), plates_left.end());
            text += *low == *high ? KSFormat(" with %i plate%s left", *low, *low == 1 ? "" : "s")
                                  : KSFormat(" with %i to %i plates left", *low, *high);
        }
    }
    if (stuck > 0) {
        text += KSFormat(" · %u stuck", stuck);
    }
    if (unfinished > 0) {
        text += KSFormat(" · %u unfinished", unfinished);
    }
    return text;
}
