#include "core/KSAssert.h"

#include <cstdlib>

#include "core/KSLog.h"

namespace {
void defaultHandler(const char* condition, const char* file, int line) {
    KSLog("assertion failed: %s (%s:%i)", condition, file, line);
    std::abort();
}

// The handler is the program's, like the log hook: it outlives every running game.
KSAssertHandler& handler() {
    static KSAssertHandler current = defaultHandler;
    return current;
}
} // namespace

KSAssertHandler KSSetAssertHandler(KSAssertHandler next) {
    KSAssertHandler previous = handler();
    handler() = next != nullptr ? next : defaultHandler;
    return previous;
}

void KSAssertFailed(const char* condition, const char* file, int line) {
    handler()(condition, file, line);
}
