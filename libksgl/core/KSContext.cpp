#include "core/KSContext.h"

KSContext& KSContext::make() {
    // Taken down at the end of the process like any static.
    static std::unique_ptr<KSContext> owner;
    owner.reset(new KSContext());
    instance = owner.get();
    return *instance;
}

void KSContext::reset() {
    if (instance != nullptr) {
        instance->teardown();
    }
}

KSContext::~KSContext() {
    teardown();
}

std::size_t KSContext::nextSlot() {
    static std::size_t count = 0;
    return count++;
}

void KSContext::adopt(std::size_t slot, int rank, std::unique_ptr<KSContextPart> part) {
    if (slot >= slots.size()) {
        slots.resize(slot + 1, nullptr);
    }
    slots[slot] = part.get();
    owned.push_back({slot, rank, std::move(part)});
}

std::size_t KSContext::drainReleases() {
    std::size_t released = 0;
    // Destroying an object may release further references; keep going until nothing is left.
    while (!release_list.empty()) {
        std::vector<std::shared_ptr<const void>> batch;
        batch.swap(release_list);
        released += batch.size();
        batch.clear();
    }
    return released;
}

void KSContext::teardown() {
    // The highest rank first, the newest first among equals. A part stays reachable while it goes,
    // so its destructor may still use it and the parts below it; a part that one of them makes anew
    // is taken down in a later round.
    while (!owned.empty()) {
        std::size_t victim = 0;
        for (std::size_t i = 1; i < owned.size(); ++i) {
            if (owned[i].rank >= owned[victim].rank) {
                victim = i;
            }
        }
        std::unique_ptr<KSContextPart> part = std::move(owned[victim].part);
        const std::size_t slot = owned[victim].slot;
        owned.erase(owned.begin() + static_cast<std::ptrdiff_t>(victim));
        part.reset();
        slots[slot] = nullptr;
        drainReleases();
    }
    drainReleases();
    data_ = DataFolder();
}
