#pragma once
// Level files: XML property lists whose root dictionary holds "options" (grid strings and numbers),
// the optional tables "probs" and "delays", and "revision". Numbers may be stored as property-list
// numbers or as decimal strings; a missing key reads as 0 (a missing string as empty). Grid strings are
// row-major, SIZE_X characters a row; indexes past a string's end read '0'.
//
// The writer is the level editor's save: it rebuilds the grid strings, drops table keys that are not
// ball types, writes atomically and raises "revision" when the text changed since the file was loaded.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/PropertyList.h"

class LevelFile {
public:
    // The root dictionary of a level file; none when the file is missing or not a property-list dictionary.
    static PlistDictionaryRef read(const std::string& path);

    // Integer conversion of a number or a decimal string, limited to the 32-bit range.
    static std::int32_t intValue(const PlistValue& value);
    // Float conversion of a number or a decimal string.
    static float floatValue(const PlistValue& value);
    // A grid string as 16-bit characters (UTF-8 decoded; a number stored instead reads as its digits).
    static std::u16string gridString(const PlistValue& value);
    // The character at `index`, '0' past the end.
    static char16_t gridChar(const std::u16string& grid, std::size_t index);
    // The first character of a text as a 16-bit character; 0 for an empty text.
    static char16_t firstChar(std::string_view text);
    // UTF-8 text of one 16-bit character (a lone surrogate becomes U+FFFD).
    static std::string utf8(char16_t ch);

    // What the editor knows about one board position.
    struct CellData {
        std::int32_t plates = -1; // −1: no cell; 0 … 2 plates
        char16_t ball = u'0';     // preplaced ball type, '0' for none
        bool locked = false;
    };

    // Writes the level (see above) to `path`. `grid` holds SIZE_X × SIZE_Y positions row-major (missing
    // ones count as no cell); `loaded_text` is the file's text as it was loaded. The root dictionary is
    // changed in place. False when the file could not be written: the previous file is then intact, the
    // revision in `root` is as it was, and `error` (when given) says why.
    static bool write(const std::string& path, const PlistDictionaryRef& root,
                      const std::vector<CellData>& grid, const std::string& loaded_text,
                      std::string* error = nullptr);
};
