/*
 * Turns recipe text into a FontRecipe, or into an error message at the first setting it cannot
 * accept. KSLoadFontRecipe reads the file and hands its text and folder to KSParseFontRecipe,
 * which strips the comment from a line, splits the rest into words and picks a branch by the first
 * word and the number of values after it. Character lists, inline or from a charset file, go
 * through KSParseCharList, which appends, so several lines add up, while a repeated single-valued
 * setting replaces the earlier one. Required settings are checked and the lists sorted after the
 * last line has been read.
 */
#include "FontRecipe.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <sstream>

#include "core/KSFile.h"

namespace {

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// Cuts at the first '#' wherever it stands, even inside a word, so neither a path nor a colour in
// a recipe can contain one.
std::string stripComment(const std::string& line) {
    std::size_t hash = line.find('#');
    return hash == std::string::npos ? line : line.substr(0, hash);
}

// At most eight digits, so the value fits 32 bits. The end check demands that the whole text was
// used: "7E" gives 126, while "7Eh" and "0x7E" fail.
bool parseHex(const std::string& text, std::uint32_t& out) {
    if (text.empty() || text.size() > 8) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// Trailing characters make it fail, but `out` may already be written by then: "12px" stores 12 and
// returns false. Callers must drop the recipe on failure rather than carry on with the field. A
// leading '+' is refused too.
bool parseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseFloat(const std::string& text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "RRGGBB" (opaque) or "AARRGGBB".
bool parseColor(const std::string& text, std::uint32_t& out) {
    // The length is tested first because parseHex alone would also take shorter texts, such as
    // "FFF".
    if ((text.size() != 6 && text.size() != 8) || !parseHex(text, out)) {
        return false;
    }
    // Six digits leave the top byte zero, which would mean fully transparent; "FF8000" becomes
    // 0xFFFF8000.
    if (text.size() == 6) {
        out |= 0xFF000000u;
    }
    return true;
}

std::string resolve(const std::string& folder, const std::string& path) {
    if (path.empty() || path.front() == '/' || folder.empty()) {
        return path;
    }
    return KSPathJoin(folder, path);
}

// std::unique drops only neighbouring repeats, so the sort has to come first.
void sortUnique(std::vector<std::uint32_t>& chars) {
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
}

} // namespace

// Characters are appended as they are parsed, so on failure `out` keeps those from the words
// before the bad one. Order and repeats are left as written; the recipe parser sorts later.
bool KSParseCharList(const std::string& text, std::vector<std::uint32_t>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        for (const std::string& word : splitWords(stripComment(line))) {
            std::size_t dash = word.find('-');
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            // A word without a dash is parsed into both ends, making a range of one: "0041" runs
            // from 0x41 to 0x41. With a dash, both sides must be present, since parseHex refuses
            // empty text: "0020-" and "-007E" are errors.
            bool ok = dash == std::string::npos
                          ? parseHex(word, first) && parseHex(word, last)
                          : parseHex(word.substr(0, dash), first) && parseHex(word.substr(dash + 1), last);
            // Text reaches the engine as 16-bit units, so only the basic multilingual plane can be drawn.
            if (!ok || first > last || last > 0xFFFF) {
                error = "bad character or range \"" + word + "\"";
                return false;
            }
            // Both ends are included. As `last` is at most 0xFFFF here, `c` cannot wrap around and
            // the loop ends.
            for (std::uint32_t c = first; c <= last; ++c) {
                out.push_back(c);
            }
        }
    }
    return true;
}

std::optional<FontRecipe> KSParseFontRecipe(const std::string& text, const std::string& folder,
                                            std::string& error) {
    FontRecipe recipe;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Captures `number` by reference, so the message carries the line being read at the time of
    // the call. The returned nullopt converts to the function's empty result.
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> words = splitWords(stripComment(line));
        if (words.empty()) {
            continue;
        }
        const std::string key = words[0];
        // Counts the values without the key, and `arg` skips the key in the same way: in "page 256
        // 128", n is 2 and arg(1) is "128". Each branch tests n before it calls `arg`, which has
        // no bounds check of its own.
        const std::size_t n = words.size() - 1;
        const auto arg = [&](std::size_t i) -> const std::string& { return words[i + 1]; };
        if (key == "face" && n == 1) {
            recipe.face = resolve(folder, arg(0));
        } else if (key == "fallback" && n == 1) {
            recipe.fallbacks.push_back(resolve(folder, arg(0)));
        } else if (key == "size" && n == 1) {
            if (!parseInt(arg(0), recipe.size) || recipe.size < 4 || recipe.size > 256) {
                return fail("size must be a whole number of pixels from 4 to 256");
            }
        } else if (key == "hinting" && n == 1) {
            if (arg(0) == "none") {
                recipe.hinting = FontHinting::none;
            } else if (arg(0) == "light") {
                recipe.hinting = FontHinting::light;
            } else if (arg(0) == "normal") {
                recipe.hinting = FontHinting::normal;
            } else {
                return fail("hinting is none, light or normal");
            }
        } else if (key == "charset" && n == 1) {
            // The list lands in the same vector as "chars" lines, so a recipe may combine several
            // sets with single extra characters.
            std::string path = resolve(folder, arg(0));
            std::optional<std::string> list = KSReadFile(path);
            if (!list) {
                return fail("cannot read the character set " + path);
            }
            std::string why;
            if (!KSParseCharList(*list, recipe.chars, why)) {
                return fail(path + ": " + why);
            }
        } else if ((key == "chars" || key == "tabular") && n >= 1) {
            // The words are joined again with spaces because KSParseCharList does its own
            // splitting; this way inline lists and charset files share one syntax and one set of
            // checks.
            std::string list;
            for (std::size_t i = 0; i < n; ++i) {
                list += arg(i) + " ";
            }
            std::string why;
            if (!KSParseCharList(list, key == "chars" ? recipe.chars : recipe.tabular, why)) {
                return fail(why);
            }
        } else if (key == "fill" && (n == 1 || n == 2)) {
            // With one colour, arg(n - 1) is arg(0) again, so top and bottom get the same value
            // and the gradient is flat.
            if (!parseColor(arg(0), recipe.fill_top) || !parseColor(arg(n - 1), recipe.fill_bottom)) {
                return fail("fill is one colour, or a top and a bottom colour (RRGGBB or AARRGGBB)");
            }
        } else if (key == "outline" && n == 2) {
            if (!parseFloat(arg(0), recipe.outline_radius) || recipe.outline_radius < 0 ||
                recipe.outline_radius > 8 || !parseColor(arg(1), recipe.outline_color)) {
                return fail("outline is a radius of 0 to 8 pixels and a colour");
            }
        } else if (key == "shadow" && n == 5) {
            if (!parseInt(arg(0), recipe.shadow_dx) || !parseInt(arg(1), recipe.shadow_dy) ||
                std::abs(recipe.shadow_dx) > 8 || std::abs(recipe.shadow_dy) > 8 ||
                !parseFloat(arg(2), recipe.shadow_blur) || recipe.shadow_blur < 0 || recipe.shadow_blur > 4 ||
                !parseFloat(arg(3), recipe.shadow_opacity) || recipe.shadow_opacity < 0 ||
                recipe.shadow_opacity > 1 || !parseColor(arg(4), recipe.shadow_color)) {
                return fail(
                    "shadow is dx dy (whole pixels up to 8), blur (0 to 4), opacity (0 to 1) and a colour");
            }
        } else if (key == "tracking" && n == 1) {
            if (!parseInt(arg(0), recipe.tracking) || std::abs(recipe.tracking) > 16) {
                return fail("tracking is a whole number of pixels from -16 to 16");
            }
        } else if (key == "kerning" && n == 1 && (arg(0) == "on" || arg(0) == "off")) {
            recipe.kerning = arg(0) == "on";
        } else if ((key == "padding" || key == "spacing") && n == 1) {
            int& value = key == "padding" ? recipe.padding : recipe.spacing;
            if (!parseInt(arg(0), value) || value < 0 || value > 8) {
                return fail(key + " is a whole number of pixels from 0 to 8");
            }
        } else if (key == "page" && n == 2) {
            if (!parseInt(arg(0), recipe.page_width) || !parseInt(arg(1), recipe.page_height) ||
                recipe.page_width < 16 || recipe.page_height < 16 || recipe.page_width > 4096 ||
                recipe.page_height > 4096) {
                return fail("page is a width and a height from 16 to 4096 pixels");
            }
        } else if (key == "line_height" && n == 1) {
            if (!parseInt(arg(0), recipe.line_height) || recipe.line_height < 1) {
                return fail("line_height is a whole number of pixels");
            }
        } else {
            return fail("unknown setting or wrong number of values: \"" + key + "\"");
        }
    }
    // Zero can stand for "not given" because the size branch refuses anything below 4. The first
    // missing item is reported, without a line number as no single line is to blame.
    const char* missing = recipe.face.empty()    ? "no face given"
                          : recipe.size == 0     ? "no size given"
                          : recipe.chars.empty() ? "no characters given (charset or chars)"
                                                 : nullptr;
    if (missing != nullptr) {
        error = missing;
        return std::nullopt;
    }
    // Done once at the end, since charset and chars lines may overlap in any order.
    sortUnique(recipe.chars);
    sortUnique(recipe.tabular);
    return recipe;
}

std::optional<FontRecipe> KSLoadFontRecipe(const std::string& path, std::string& error) {
    std::optional<std::string> text = KSReadFile(path);
    if (!text) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // A bare file name has no folder part, so its relative paths are taken from the current
    // directory.
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    std::optional<FontRecipe> recipe = KSParseFontRecipe(*text, folder, error);
    if (!recipe) {
        error = path + ": " + error;
    }
    return recipe;
}
