#pragma once
// The director's services for naming the application and finding its per-user folder, and opening a
// web address. (The data folder and the string tables are the core's `DataFolder`; the remembered
// object counts of scene files belong to the loading progress.)

#include <string>
#include <string_view>

class DirectorResources {
public:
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

private:
    std::string app_name = "app";
    std::string app_dir_name = "app";
};
