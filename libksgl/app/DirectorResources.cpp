/*
 * Builds per-user paths from the platform's user data folder and the application's folder name,
 * and passes user name and address requests to the platform layer. The folder is worked out and
 * created again at each call, so `setAppName` affects the paths returned after it.
 */
#include "app/DirectorResources.h"

#include "core/KSFile.h"
#include "core/KSLog.h"
#include "platform/OSServices.h"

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

void DirectorResources::setAppName(std::string_view name) {
    // One name serves as both, so this form also replaces a folder name set separately before.
    setAppName(name, name);
}

void DirectorResources::setAppName(std::string_view name, std::string_view folder_name) {
    app_name = name;
    app_dir_name = folder_name;
}

std::string DirectorResources::osUserName() {
    return os::userName();
}

void DirectorResources::openUrl(const std::string& address) {
    KSLog("openUrl: %s", address);
    os::openAddress(address);
}
