#pragma once
// The game's data folder as the current language sees it: the base path put before every
// data-relative path, per-language copies of data files, and the string tables of the languages.
// The running game has one, in its context (`KSDataPath`, `KSTranslateString` reach it).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/KSLog.h"
#include "core/PropertyList.h"

class DataFolder {
public:
    // The base data path is put before every data-relative path ("" by default).
    void setBaseDataPath(std::string_view path) { base_data_path = path; }
    const std::string& baseDataPath() const { return base_data_path; }
    // The copy of `relative` in the folder of the selected language when it exists, else the plain path.
    std::string getPath(std::string_view relative) const;

    // String tables. A table that cannot be read or is no dictionary is not stored.
    void loadLocale(std::string_view code, const std::string& path);
    // Selects the table of `code`; no table is current when that code was never loaded.
    void setLocale(std::string_view code);
    const std::optional<std::string>& currentLocaleName() const { return current_locale_name; }
    // Whether a table of `code` was loaded.
    bool hasLocale(std::string_view code) const { return locales.find(code) != locales.end(); }
    // The current table's entry for `text` when there is one and it is not empty, else `text`. An entry
    // with a text per plural category (see `translatePlural`) gives its "other" text.
    std::string translateString(std::string_view text) const;
    // The translated text used as a format with one value in place of its "%@".
    std::string translateString(std::string_view text, const KSFormatArg& value) const;
    // A text that shows a count: the entry of `key` is a dictionary from plural category ("one", "few",
    // "many", "other"; core/PluralRules.h) to text, and the text of the count's category in the selected
    // language (the "other" text when that one is missing or empty) is used as a format with the count in
    // place of its "%@". An entry that is a plain string is used for every count; without an entry the
    // key is the format.
    std::string translatePlural(std::string_view key, std::int64_t count) const;

private:
    std::string base_data_path;
    std::map<std::string, PlistDictionaryRef, std::less<>> locales;
    PlistDictionaryRef current_locale;
    std::optional<std::string> current_locale_name;
};

// The running game's data path for `relative` (DataFolder::getPath of the context's data folder).
std::string KSDataPath(std::string_view relative);
// The running game's translation of `text` (DataFolder::translateString).
std::string KSTranslateString(std::string_view text);
// The running game's text for a count (DataFolder::translatePlural).
std::string KSTranslatePlural(std::string_view key, std::int64_t count);
