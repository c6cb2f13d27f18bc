/*
 * Resolves data paths and translates texts for the selected language. loadLocale fills the tables,
 * setLocale picks one, and the lookups fall back to the plain path or to the text itself when the
 * language offers nothing.
 */
#include "core/DataFolder.h"

#include "core/KSContext.h"
#include "core/KSFile.h"
#include "core/PluralRules.h"

std::string DataFolder::getPath(std::string_view relative) const {
    if (current_locale_name) {
        std::string localised = base_data_path + KSFormat("%@/%@", *current_locale_name, relative);
        if (KSFileExists(localised)) {
            return localised;
        }
    }
    // The two parts are joined without a separator, so a base path that names a folder must end in
    // a slash.
    return base_data_path + std::string(relative);
}

void DataFolder::loadLocale(std::string_view code, const std::string& path) {
    auto bytes = KSReadFile(path);
    if (!bytes) {
        return;
    }
    auto table = PropertyList::parse(*bytes, path);
    if (!table || !table->asDictionary()) {
        return;
    }
    // A second load of a code replaces its stored table, but current_locale keeps pointing at the
    // earlier one until setLocale is called again.
    locales.insert_or_assign(std::string(code), table->asDictionary());
}

void DataFolder::setLocale(std::string_view code) {
    auto it = locales.find(code);
    current_locale = it == locales.end() ? nullptr : it->second;
    // The name is kept even when no table was loaded, so getPath still finds that language's
    // copies of files.
    current_locale_name = std::string(code);
}

namespace {
// The text of a plural entry for `category`, or its "other" text; "" when it has neither.
std::string pluralForm(const PlistDictionary& forms, std::string_view category) {
    std::string text = forms.get(category).stringValue();
    // An entry that has just an "other" text therefore serves every count.
    return text.empty() ? forms.get("other").stringValue() : text;
}
} // namespace

std::string DataFolder::translateString(std::string_view text) const {
    if (current_locale) {
        if (const PlistValue* entry = current_locale->find(text)) {
            const PlistDictionaryRef& forms = entry->asDictionary();
            std::string translated = forms ? pluralForm(*forms, "other") : entry->stringValue();
            if (!translated.empty()) {
                return translated;
            }
        }
    }
    return std::string(text);
}

std::string DataFolder::translatePlural(std::string_view key, std::int64_t count) const {
    std::string format;
    if (current_locale) {
        if (const PlistValue* entry = current_locale->find(key)) {
            const PlistDictionaryRef& forms = entry->asDictionary();
            const std::string_view category =
                KSPluralCategoryName(KSPluralCategory(current_locale_name.value_or(""), count));
            format = forms ? pluralForm(*forms, category) : entry->stringValue();
        }
    }
    if (format.empty()) {
        // The key goes through the formatter too, so an untranslated "%@ coins" with 5 still reads
        // "5 coins".
        format = key;
    }
    return KSFormatList(format, {KSFormatArg(count)});
}

std::string DataFolder::translateString(std::string_view text, const KSFormatArg& value) const {
    return KSFormatList(translateString(text), {value});
}

std::string KSDataPath(std::string_view relative) {
    return KSContext::current().data().getPath(relative);
}

std::string KSTranslateString(std::string_view text) {
    return KSContext::current().data().translateString(text);
}

std::string KSTranslatePlural(std::string_view key, std::int64_t count) {
    return KSContext::current().data().translatePlural(key, count);
}
