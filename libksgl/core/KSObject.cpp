#include "core/KSObject.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {
std::vector<std::shared_ptr<const void>>& releaseList() {
    static std::vector<std::shared_ptr<const void>> list;
    return list;
}
} // namespace

std::string KSObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string("<") + (status == 0 && name ? name.get() : mangled) + " " + address + ">";
}

void KSReleaseLater(std::shared_ptr<const void> ref) {
    if (ref) {
        releaseList().push_back(std::move(ref));
    }
}

std::size_t KSDrainReleaseList() {
    std::size_t released = 0;
    auto& list = releaseList();
    // Destroying an object may release further references; keep going until nothing is left.
    while (!list.empty()) {
        std::vector<std::shared_ptr<const void>> batch;
        batch.swap(list);
        released += batch.size();
        batch.clear();
    }
    return released;
}

std::size_t KSPendingReleaseCount() { return releaseList().size(); }
