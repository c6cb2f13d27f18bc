#include "core/Director.h"

#include <memory>

#include "core/DirectorResources.h"

namespace {

struct DirectorState {
    DirectorResources resources;
    KSSize size{800.0f, 600.0f};
    bool dev_mode = false;
};

std::unique_ptr<DirectorState>& statePointer() {
    static std::unique_ptr<DirectorState> state;
    return state;
}

DirectorState& state() {
    auto& pointer = statePointer();
    if (!pointer) {
        pointer = std::make_unique<DirectorState>();
        pointer->resources.loadSceneSizes();
    }
    return *pointer;
}

} // namespace

void Director::setSize(KSSize size) { state().size = size; }
KSSize Director::size() { return state().size; }

bool Director::devMode() { return state().dev_mode; }
void Director::setDevMode(bool on) { state().dev_mode = on; }

DirectorResources& Director::resources() { return state().resources; }

void Director::setBaseDataPath(std::string_view path) { resources().setBaseDataPath(path); }
std::string Director::baseDataPath() { return resources().baseDataPath(); }
std::string Director::getPath(std::string_view relative) { return resources().getPath(relative); }
std::string Director::getUserPath(std::string_view name) { return resources().getUserPath(name); }
std::string Director::applicationSupportDirectory() { return resources().applicationSupportDirectory(); }
void Director::setAppName(std::string_view name) { resources().setAppName(name); }
void Director::setAppName(std::string_view name, std::string_view folder_name) {
    resources().setAppName(name, folder_name);
}
std::string Director::appName() { return resources().appName(); }
std::string Director::appDirName() { return resources().appDirName(); }
std::string Director::osUserName() { return DirectorResources::osUserName(); }
void Director::openUrl(const std::string& address) { DirectorResources::openUrl(address); }
void Director::loadLocale(std::string_view code, const std::string& path) { resources().loadLocale(code, path); }
void Director::setLocale(std::string_view code) { resources().setLocale(code); }
std::optional<std::string> Director::currentLocaleName() { return resources().currentLocaleName(); }
std::string Director::translateString(std::string_view text) { return resources().translateString(text); }
std::string Director::translateString(std::string_view text, const KSFormatArg& value) {
    return resources().translateString(text, value);
}
void Director::loadSceneSizes() { resources().loadSceneSizes(); }
void Director::saveSceneSizes() { resources().saveSceneSizes(); }

void Director::shutdown() { statePointer().reset(); }
