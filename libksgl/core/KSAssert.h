#pragma once
// Programmer errors: a condition the code relies on and that only a fault in the code can break
// (never bad data or user input: those are logged and answered with a sane value). Write the reason
// into the condition, `KS_ASSERT(index < size && "callers check the handle first")`, and follow the
// assert with the safe path that release builds take.
//
// Checked in debug and test builds (KS_ASSERTS defined by the build); a failed check calls the assert
// handler, which by default logs the failure and aborts. Tests replace the handler to see a failure
// without ending the program; the code after the assert then runs its safe path.

// Receives the failed condition's text and where it is.
using KSAssertHandler = void (*)(const char* condition, const char* file, int line);

// Installs a handler; nullptr restores the default (log, then abort). Returns the previous one.
KSAssertHandler KSSetAssertHandler(KSAssertHandler handler);

// Reports a failed check to the current handler.
void KSAssertFailed(const char* condition, const char* file, int line);

#if defined(KS_ASSERTS)
#define KS_ASSERT(condition)                                                                                 \
    ((condition) ? static_cast<void>(0) : KSAssertFailed(#condition, __FILE__, __LINE__))
#else
#define KS_ASSERT(condition) static_cast<void>(sizeof(condition))
#endif
