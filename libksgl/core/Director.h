#pragma once
// The engine's single process-wide controller. All operations are class-level; the one-time
// initialisation runs before the first of them takes effect. Its state is grouped by concern and
// lives in one object that tests can bring down (shutdown) so the next use starts afresh.

#include <optional>
#include <string>
#include <string_view>

#include "core/KSGeometry.h"
#include "core/KSLog.h"

class DirectorResources;

class Director {
public:
    // Scene size: the logical coordinate space of every scene.
    static void setSize(KSSize size);
    static KSSize size();

    static bool devMode();
    static void setDevMode(bool on);

    // Paths, names and string tables.
    static void setBaseDataPath(std::string_view path);
    static std::string baseDataPath();
    static std::string getPath(std::string_view relative);
    static std::string getUserPath(std::string_view name);
    static std::string applicationSupportDirectory();
    static void setAppName(std::string_view name);
    static void setAppName(std::string_view name, std::string_view folder_name);
    static std::string appName();
    static std::string appDirName();
    static std::string osUserName();
    static void openUrl(const std::string& address);
    static void loadLocale(std::string_view code, const std::string& path);
    static void setLocale(std::string_view code);
    static std::optional<std::string> currentLocaleName();
    static std::string translateString(std::string_view text);
    static std::string translateString(std::string_view text, const KSFormatArg& value);
    static void loadSceneSizes();
    static void saveSceneSizes();

    // The resource services themselves.
    static DirectorResources& resources();

    // Ends the director's life: the next operation runs the one-time initialisation again.
    static void shutdown();
};
