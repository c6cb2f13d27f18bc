#pragma once
// The engine's object model: reference-counted objects with single inheritance, and the release
// list that keeps replaced references alive until the end of the current main-loop iteration.

#include <memory>
#include <string>
#include <utility>

#include "core/KSAssert.h"

// Owning link. Objects are shared; the last owner to let go destroys the object.
template <class T> using Ref = std::shared_ptr<T>;
// Non-owning link that can never dangle: it reads as empty once its target is gone.
template <class T> using WeakRef = std::weak_ptr<T>;

// Base of every engine object that is shared by reference.
class KSObject : public std::enable_shared_from_this<KSObject> {
public:
    KSObject() = default;
    KSObject(const KSObject&) = delete;
    KSObject& operator=(const KSObject&) = delete;
    virtual ~KSObject() = default;

    // The object's text, used by "%@" in log formats.
    virtual std::string description() const;

    // A strong reference to this object, typed as the caller needs it. Only an object owned by a Ref
    // (made with KSMake) has one; any other gets none.
    template <class T = KSObject> Ref<T> self() {
        Ref<KSObject> owned = weak_from_this().lock();
        KS_ASSERT(owned && "self() of an object that no Ref owns");
        return std::static_pointer_cast<T>(owned);
    }
    template <class T = KSObject> Ref<const T> self() const {
        Ref<const KSObject> owned = weak_from_this().lock();
        KS_ASSERT(owned && "self() of an object that no Ref owns");
        return std::static_pointer_cast<const T>(owned);
    }
};

// Makes a shared object.
template <class T, class... Args> Ref<T> KSMake(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// Keeps `ref` alive until the end of the current main-loop iteration (KSDrainReleaseList), so code
// that still holds a plain pointer to a replaced object may finish using it. Accepts any shared object.
// The list belongs to the running game's context (KSContext).
void KSReleaseLater(std::shared_ptr<const void> ref);

// Gives up every reference released for the end of this iteration, including those released by the
// destructors that run while draining. Returns how many references were given up.
std::size_t KSDrainReleaseList();

// Number of references waiting for the end of the iteration.
std::size_t KSPendingReleaseCount();
