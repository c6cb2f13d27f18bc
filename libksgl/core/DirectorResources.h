#pragma once
// The director's services for finding and naming things: the data folder with its per-language
// overrides, the per-user application folder, the application's names, string tables, the
// remembered object counts of scene files, and opening a web address.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/KSLog.h"
#include "core/PropertyList.h"

class DirectorResources {
public:
    DirectorResources();

    // Paths. The base data path is put before every data-relative path.
    void setBaseDataPath(std::string_view path);
    const std::string& baseDataPath() const { return base_data_path; }
    // The copy of `relative` in the folder of the selected language when it exists, else the plain path.
    std::string getPath(std::string_view relative) const;
    // The file `name` in the per-user application folder, which is created when missing.
    std::string getUserPath(std::string_view name) const;
    // The per-user application folder, created when missing.
    std::string applicationSupportDirectory() const;

    // Names: the display name titles the window, the folder name names the per-user folder.
    void setAppName(std::string_view name);
    void setAppName(std::string_view name, std::string_view folder_name);
    const std::string& appName() const { return app_name; }
    const std::string& appDirName() const { return app_dir_name; }
    static std::string osUserName();
    // Opens `address` with the user's default handler; failures are not reported.
    static void openUrl(const std::string& address);

    // String tables. A table that cannot be read or is no dictionary is not stored.
    void loadLocale(std::string_view code, const std::string& path);
    // Selects the table of `code`; no table is current when that code was never loaded.
    void setLocale(std::string_view code);
    const std::optional<std::string>& currentLocaleName() const { return current_locale_name; }
    // The current table's entry for `text` when there is one and it is not empty, else `text`.
    std::string translateString(std::string_view text) const;
    // The translated text used as a format with one value in place of its "%@".
    std::string translateString(std::string_view text, const KSFormatArg& value) const;

    // Remembered object counts per scene file ("data/scene_sizes.xml").
    void loadSceneSizes();
    void saveSceneSizes() const;
    PlistDictionary& sceneSizes() { return *scene_sizes; }

private:
    std::string base_data_path;
    PlistDictionaryRef scene_sizes;
    std::string app_name = "app";
    std::string app_dir_name = "app";
    std::map<std::string, PlistDictionaryRef, std::less<>> locales;
    PlistDictionaryRef current_locale;
    std::optional<std::string> current_locale_name;
};
