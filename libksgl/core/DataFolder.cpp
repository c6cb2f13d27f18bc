#include "core/DataFolder.h"

#include "core/KSContext.h"
#include "core/KSFile.h"

std::string DataFolder::getPath(std::string_view relative) const {
    if (current_locale_name) {
        std::string localised = base_data_path + KSFormat("%@/%@", *current_locale_name, relative);
        if (KSFileExists(localised)) {
            return localised;
        }
    }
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
    locales.insert_or_assign(std::string(code), table->asDictionary());
}

void DataFolder::setLocale(std::string_view code) {
    auto it = locales.find(code);
    current_locale = it == locales.end() ? nullptr : it->second;
    current_locale_name = std::string(code);
}

std::string DataFolder::translateString(std::string_view text) const {
    if (current_locale) {
        if (const PlistValue* entry = current_locale->find(text)) {
            std::string translated = entry->stringValue();
            if (!translated.empty()) {
                return translated;
            }
        }
    }
    return std::string(text);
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
