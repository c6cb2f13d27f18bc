/*
 * Converts between level property lists and the forms the game uses: clamped 32-bit numbers,
 * floats, and grid strings held as 16-bit units so that one index is one board position. Reading
 * goes through a UTF-8 decoder shared by the grid and single-character helpers; saving goes the
 * other way, one unit at a time. The save edits the caller's root dictionary in place, serializes
 * it, compares the result with the text as loaded, and only then decides whether the revision
 * rises before the file is replaced.
 */
#include "rules/LevelFile.h"

#include <limits>
#include <optional>

#include "config.h"
#include "core/KSFile.h"
#include "core/KSLog.h"

namespace {

// Decodes UTF-8 into 16-bit units; malformed bytes become U+FFFD, characters beyond the basic plane
// surrogate pairs.
std::u16string decodeUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
            length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            std::uint32_t value = c & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
            // Checked before the loop reads ahead, so a sequence cut off by the end of the text
            // counts as malformed.
            bool valid = i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            if (valid) {
                code = value;
            } else {
                // Only the lead byte is given up, so decoding resumes at the very next byte: C3 41
                // gives U+FFFD and then 'A'.
                length = 1;
            }
        }
        i += length;
        if (code >= 0x10000 && code <= 0x10FFFF) {
            // U+1F600 leaves 0xF600 here: the upper ten bits give D83D, the lower ten DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else if (code > 0x10FFFF) {
            // Four-byte forms can carry values up to 0x1FFFFF, beyond the last Unicode character.
            out.push_back(u'\uFFFD');
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

// Keys of "probs" and "delays" that name a ball type start with a digit or a lower-case letter.
bool isTypeKey(const std::string& key) {
    if (key.empty()) {
        return false;
    }
    const char c = key[0];
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// A missing table, or a value that is not a dictionary, is left alone.
void dropNonTypeKeys(const PlistValue& table) {
    const PlistDictionaryRef& dictionary = table.asDictionary();
    if (!dictionary) {
        return;
    }
    for (const std::string& key : dictionary->keys()) {
        if (!isTypeKey(key)) {
            dictionary->remove(key);
        }
    }
}

} // namespace

PlistDictionaryRef LevelFile::read(const std::string& path) {
    return PropertyList::readDictionary(path);
}

std::int32_t LevelFile::intValue(const PlistValue& value) {
    // Read as 64 bits first, so that 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    const std::int64_t v = value.intValue();
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

float LevelFile::floatValue(const PlistValue& value) {
    return value.floatValue();
}

std::u16string LevelFile::gridString(const PlistValue& value) {
    if (const std::string* text = value.asString()) {
        return decodeUtf8(*text);
    }
    // Any other kind of value gives an empty grid, which `gridChar` then reads as '0' everywhere.
    return value.isNumber() ? decodeUtf8(value.stringValue()) : std::u16string();
}

char16_t LevelFile::gridChar(const std::u16string& grid, std::size_t index) {
    return index < grid.size() ? grid[index] : u'0';
}

char16_t LevelFile::firstChar(std::string_view text) {
    // No UTF-8 sequence is longer than four bytes, so the cut can't split the first character.
    std::u16string decoded = decodeUtf8(text.substr(0, 4));
    return decoded.empty() ? char16_t{0} : decoded[0];
}

std::string LevelFile::utf8(char16_t ch) {
    std::uint32_t c = ch;
    // A 16-bit unit needs three bytes at most; half a surrogate pair has no UTF-8 form of its own.
    if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

bool LevelFile::write(const std::string& path, const PlistDictionaryRef& root,
                      const std::vector<CellData>& grid, const std::string& loaded_text, std::string* error) {
    std::string problem;
    // Logs the reason, hands it to the caller if wanted and returns false, so each failure is a
    // single return. On success `error` is not touched.
    auto fail = [&](const std::string& why) {
        KSLog("level not saved: %@", why);
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (!root) {
        return fail("no level data");
    }
    KSLog("saving level data to %@", path);

    std::string map, balls, locks;
    for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
        for (std::uint32_t x = 0; x < SIZE_X; ++x) {
            // x runs fastest: with 17 columns, cell (3, 2) is index 2 * 17 + 3 = 37.
            const std::size_t i = static_cast<std::size_t>(y) * SIZE_X + x;
            const CellData cell = i < grid.size() ? grid[i] : CellData{};
            const std::int32_t plates = cell.plates < -1 ? -1 : cell.plates;
            // Plates are stored one higher than they count: -1 (no cell) becomes '0', 0 becomes
            // '1' and 2 becomes '3'.
            map += utf8(static_cast<char16_t>(u'1' + plates));
            balls += utf8(cell.ball);
            locks.push_back(cell.locked ? '1' : '0');
        }
    }
    PlistValue options_value = root->get("options");
    if (!options_value.asDictionary()) {
        options_value = PlistValue::makeDictionary();
        root->set("options", options_value);
    }
    const PlistDictionaryRef& options = options_value.asDictionary();
    options->set("map", map);
    options->set("preplaced_balls", balls);
    options->set("locks", locks);

    // The tables are filtered in place, which keeps them where they stand in the root.
    dropNonTypeKeys(root->get("probs"));
    dropNonTypeKeys(root->get("delays"));
    root->remove("bonuses");

    // The text is compared before anything is written, so the file is replaced once, with the revision
    // already raised: a failure leaves the previous file and the revision as they were.
    std::optional<std::string> text = PropertyList::serialize(PlistValue(root), &problem);
    if (!text) {
        return fail(problem);
    }
    // Both texts carry the old revision at this point, so only a change in the rest of the level
    // counts.
    if (*text != loaded_text) {
        KSLog("UPDATED!");
        const PlistValue* revision = root->find("revision");
        // The old value itself is kept, not just its number, so a failure can put it back in the
        // form it had, or remove the key if there was none.
        const std::optional<PlistValue> previous =
            revision != nullptr ? std::optional<PlistValue>(*revision) : std::nullopt;
        const std::int64_t number = previous ? previous->intValue() : 0;
        root->set("revision", PlistValue(static_cast<long long>(number + 1)));
        // Serialized again because the first text still holds the old revision.
        text = PropertyList::serialize(PlistValue(root), &problem);
        if (text) {
            problem = KSWriteFileAtomically(path, *text);
        }
        if (!text || !problem.empty()) {
            // Only the revision is rolled back; the new grid strings and the filtered tables stay
            // in `root`.
            if (previous) {
                root->set("revision", *previous);
            } else {
                root->remove("revision");
            }
            return fail(problem);
        }
        return true;
    }
    // An unchanged level is still written, under the revision it already has.
    problem = KSWriteFileAtomically(path, *text);
    return problem.empty() ? true : fail(problem);
}
