/*
 * Turns data-relative names into real paths and texts into translations, and holds the scene size
 * table read from the data folder. The selected language steers both lookups: its code names the
 * override folder in getPath, its table supplies the entries in translateString. Load a table
 * before selecting its code, since setLocale looks the code up just once. The scene size file is
 * itself found through getPath, so a language can have its own copy.
 */
#include "core/DirectorResources.h"

#include "core/KSFile.h"
#include "platform/OSServices.h"

// Starts with an empty dictionary because sceneSizes() dereferences the pointer unchecked;
// loadSceneSizes falls back to one as well.
DirectorResources::DirectorResources() : scene_sizes(std::make_shared<PlistDictionary>()) {}

void DirectorResources::setBaseDataPath(std::string_view path) {
    base_data_path = path;
    // Must follow the assignment: getPath builds on the new base path.
    loadSceneSizes();
}

std::string DirectorResources::getPath(std::string_view relative) const {
    if (current_locale_name) {
        // No separator is added after the base path, so it brings its own: "game/", "de" and
        // "a.png" give "game/de/a.png".
        std::string localised = base_data_path + KSFormat("%@/%@", *current_locale_name, relative);
        if (KSFileExists(localised)) {
            return localised;
        }
    }
    return base_data_path + std::string(relative);
}

std::string DirectorResources::applicationSupportDirectory() const {
    std::string base = os::userDataFolder();
    KSLog("USER DIR IS: %@", base);
    std::string folder = KSPathJoin(base, app_dir_name);
    KSLog("USER DIR WITH APPNAME IS: %@", folder);
    KSCreateDirectories(folder); // failure shows later, when files there cannot be written
    return folder;
}

std::string DirectorResources::getUserPath(std::string_view name) const {
    std::string path = KSPathJoin(applicationSupportDirectory(), name);
    KSLog("getUserPath returns %@", path);
    return path;
}

void DirectorResources::setAppName(std::string_view name) { setAppName(name, name); }

void DirectorResources::setAppName(std::string_view name, std::string_view folder_name) {
    app_name = name;
    app_dir_name = folder_name;
}

std::string DirectorResources::osUserName() { return os::userName(); }

void DirectorResources::openUrl(const std::string& address) {
    KSLog("openUrl: %s", address);
    os::openAddress(address);
}

void DirectorResources::loadLocale(std::string_view code, const std::string& path) {
    auto bytes = KSReadFile(path);
    if (!bytes) {
        return;
    }
    auto table = PropertyList::parse(*bytes);
    if (!table || !table->asDictionary()) {
        return;
    }
    // Reloading the selected code leaves current_locale on the old table until setLocale is called
    // again.
    locales.insert_or_assign(std::string(code), table->asDictionary());
}

void DirectorResources::setLocale(std::string_view code) {
    auto it = locales.find(code);
    current_locale = it == locales.end() ? nullptr : it->second;
    // Kept even when no table was found, so getPath still prefers that language's folder while
    // texts stay untranslated.
    current_locale_name = std::string(code);
}

std::string DirectorResources::translateString(std::string_view text) const {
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

std::string DirectorResources::translateString(std::string_view text, const KSFormatArg& value) const {
    return KSFormatList(translateString(text), {value});
}

void DirectorResources::loadSceneSizes() {
    std::string path = getPath("data/scene_sizes.xml");
    auto sizes = KSFileReadable(path) ? PropertyList::readDictionary(path) : nullptr;
    scene_sizes = sizes ? sizes : std::make_shared<PlistDictionary>();
}

void DirectorResources::saveSceneSizes() const {
    std::string path = getPath("data/scene_sizes.xml");
    // Only an existing file is rewritten; saving never creates one.
    if (!KSFileExists(path) || !KSFileWritable(path)) {
        return;
    }
    KSLog("writing scene_sizes.xml");
    std::string error = PropertyList::writeFile(PlistValue(scene_sizes), path);
    if (!error.empty()) {
        KSLog("scene_sizes.xml not written: %@", error);
    }
}
