/*
 * Gives objects their default text, made of class name and address, and passes the release-list
 * functions on to the current KSContext, which holds the list.
 */
#include "core/KSObject.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "core/KSContext.h"

std::string KSObject::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name comes from malloc, hence std::free. If demangling fails, the mangled name
    // is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return std::string("<") + (status == 0 && name ? name.get() : mangled) + " " + address + ">";
}

void KSReleaseLater(std::shared_ptr<const void> ref) {
    // Empty references are dropped here and so do not count as pending.
    if (ref) {
        KSContext::current().releaseLater(std::move(ref));
    }
}

std::size_t KSDrainReleaseList() {
    return KSContext::current().drainReleases();
}

std::size_t KSPendingReleaseCount() {
    return KSContext::current().pendingReleases();
}
