/*
 * Checks what happens when a KS_ASSERT condition is false. A recording handler takes the place of
 * the default one, so that the failure can be inspected and execution continues into the fallback
 * code; without it the program ends.
 */
#include "core/KSAssert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KSObject.h"

namespace {
// Holds the texts as strings of its own, so a record does not depend on the pointers passed to the
// handler.
struct Failure {
    std::string condition;
    std::string file;
    int line;
};
std::vector<Failure> failures;

void record(const char* condition, const char* file, int line) {
    failures.push_back({condition, file, line});
}

// Installs the recording handler while it lives.
class RecordingHandler {
public:
    // Keeps the handler it replaces and puts it back on destruction, so other tests get the one
    // they had. The list is emptied here, so counts start at zero for each handler.
    RecordingHandler() : previous(KSSetAssertHandler(record)) { failures.clear(); }
    ~RecordingHandler() { KSSetAssertHandler(previous); }
    RecordingHandler(const RecordingHandler&) = delete;
    RecordingHandler& operator=(const RecordingHandler&) = delete;

private:
    KSAssertHandler previous;
};

int checkedIndex(int index, int size) {
    KS_ASSERT(index < size && "callers stay inside");
    return index < size ? index : size - 1; // the safe path
}
} // namespace

// Test builds check asserts (QM_ASSERTS is on wherever the tests are built).
TEST(KSAssert, AFailedCheckReachesTheHandlerWithItsReasonAndTheSafePathRuns) {
    RecordingHandler handler;
    EXPECT_EQ(checkedIndex(2, 5), 2);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(checkedIndex(9, 5), 4);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].condition, "index < size && \"callers stay inside\"");
    EXPECT_NE(failures[0].file.find("KSAssert_test.cpp"), std::string::npos);
    EXPECT_GT(failures[0].line, 0);
}

// The death test runs the call in a child process, and no recording handler is installed.
TEST(KSAssert, TheDefaultHandlerLogsAndEndsTheProgram) {
    EXPECT_DEATH(checkedIndex(9, 5), "assertion failed: index < size");
}

TEST(KSAssert, SelfOfAnObjectNoRefOwnsIsAProgrammerErrorThatGivesNone) {
    RecordingHandler handler;
    // A stack object has no owning Ref, so self has nothing to share and returns null after
    // reporting.
    KSObject loose;
    EXPECT_EQ(loose.self(), nullptr);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].condition.find("no Ref owns"), std::string::npos);
    auto owned = KSMake<KSObject>();
    EXPECT_EQ(owned->self(), owned);
    EXPECT_EQ(failures.size(), 1u);
}
