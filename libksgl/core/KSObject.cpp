#include "core/KSObject.h"

#include <cstdio>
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
    return std::string("<") + typeid(*this).name() + " " + address + ">";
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
