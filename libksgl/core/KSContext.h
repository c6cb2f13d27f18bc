#pragma once
// The state of one running game, in one place. Every cache, registry and service instance that lives
// as long as the game does is a member of the context: the core's own (the release list, the data
// folder and string tables) directly, each higher layer's in a part of its own (`KSContextPart`),
// which that layer defines and reaches through `part<T>()`. The core never sees those types.
//
// Parts are made on first use. `reset` takes everything down, the highest layer's parts first (the
// newest first within a layer), giving up the references released by each part before the next
// goes; the next use starts afresh. Outside a running game (unit tests of a lower layer, tools that
// use only the core) the same context serves: nothing needs the application to exist.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "core/DataFolder.h"
#include "core/KSAssert.h"

// Order of teardown: a part goes before every part of a lower rank. Ranks follow the layers, except
// that the operating-system session (platform) outlives everything that uses it.
enum KSContextRank : int {
    kSystemRank = 0,
    kRenderRank = 1,
    kPlatformRank = 2,
    kSceneRank = 3,
    kFeatureRank = 4, // text, widgets, audio, effects
    kAppRank = 5,
    kGameRank = 6,
};

// Base of a layer's part of the context. A part type T declares `static constexpr int kRank`.
class KSContextPart {
public:
    KSContextPart() = default;
    KSContextPart(const KSContextPart&) = delete;
    KSContextPart& operator=(const KSContextPart&) = delete;
    virtual ~KSContextPart() = default;
};

class KSContext {
public:
    // The context of the running game, made on first use.
    static KSContext& current() { return instance != nullptr ? *instance : make(); }
    // Takes every part and the core's state down; the next use starts afresh.
    static void reset();

    ~KSContext();

    // References waiting for the end of the main-loop iteration (KSReleaseLater, KSDrainReleaseList).
    void releaseLater(std::shared_ptr<const void> ref) { release_list.push_back(std::move(ref)); }
    std::size_t drainReleases();
    std::size_t pendingReleases() const { return release_list.size(); }
    // The data folder as the current language sees it, and the string tables.
    DataFolder& data() { return data_; }

    // The part of type T, made on first use.
    template <class T> T& part() {
        if (T* existing = find<T>()) {
            return *existing;
        }
        return emplace<T>();
    }
    // The part of type T when it exists, else nullptr.
    template <class T> T* find() const {
        const std::size_t slot = slotOf<T>();
        return slot < slots.size() ? static_cast<T*>(slots[slot]) : nullptr;
    }
    // Makes the part of type T (which must not exist yet).
    template <class T> T& emplace() {
        KS_ASSERT(find<T>() == nullptr && "a part is made once per running game");
        if (T* existing = find<T>()) {
            return *existing;
        }
        auto made = std::make_unique<T>();
        T& result = *made;
        adopt(slotOf<T>(), T::kRank, std::move(made));
        return result;
    }

private:
    KSContext() = default;
    static KSContext& make();
    void teardown();
    void adopt(std::size_t slot, int rank, std::unique_ptr<KSContextPart> part);
    static std::size_t nextSlot();
    // A number per part type, the same for the whole process (a type's identity, not game state).
    template <class T> static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    static inline KSContext* instance = nullptr; // owned by a static in KSContext.cpp

    struct Owned {
        std::size_t slot;
        int rank;
        std::unique_ptr<KSContextPart> part;
    };
    std::vector<std::shared_ptr<const void>> release_list;
    DataFolder data_;
    std::vector<Owned> owned;          // in order of making
    std::vector<KSContextPart*> slots; // by slot, for lookups on hot paths
};
