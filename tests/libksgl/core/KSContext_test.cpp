/*
 * Checks the context that owns the running game's parts, one per type, made on first use. A reset
 * destroys the parts from the highest rank down and also empties the release list. The parts here
 * write to a shared log as they go, so the order can be compared, and the fixture resets around
 * each test because the context is global.
 */
#include "core/KSContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/KSObject.h"

namespace {
std::vector<std::string> teardown_log;

// A part per rank; each notes when it goes and what it could still reach.
template <int Rank> class Probe : public KSContextPart {
public:
    static constexpr int kRank = Rank;
    ~Probe() override {
        std::string line = "rank " + std::to_string(Rank);
        // Uses find, which does not create a part, so the lookup cannot bring the render part back
        // during teardown.
        if (Rank > kRenderRank) {
            // A part may still use the parts below it while it goes.
            line += KSContext::current().find<Probe<kRenderRank>>() != nullptr ? " sees render" : " alone";
        }
        teardown_log.push_back(line);
    }
    int value = 0;
};

// Releases an object of its own when it goes, as display objects do.
class Releasing : public KSContextPart {
public:
    static constexpr int kRank = kSceneRank;
    // Queues a reference during teardown, so the object outlives its part unless the list is
    // drained afterwards.
    ~Releasing() override { KSReleaseLater(held); }
    std::shared_ptr<int> held = std::make_shared<int>(7);
};

class KSContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the clear, because parts left from earlier would write to the log
        // while going.
        KSContext::reset();
        teardown_log.clear();
    }
    void TearDown() override { KSContext::reset(); }
};
} // namespace

TEST_F(KSContextTest, APartIsMadeOnFirstUseAndFoundAgain) {
    KSContext& context = KSContext::current();
    EXPECT_EQ(context.find<Probe<kSceneRank>>(), nullptr);
    context.part<Probe<kSceneRank>>().value = 5;
    ASSERT_NE(context.find<Probe<kSceneRank>>(), nullptr);
    EXPECT_EQ(context.part<Probe<kSceneRank>>().value, 5);
    EXPECT_EQ(context.find<Probe<kAppRank>>(), nullptr); // other types are other parts
}

// The parts are made in mixed order, so neither creation order nor its reverse could give the
// expected log. Ranks above render still find it, which shows that it goes after them.
TEST_F(KSContextTest, ResetTakesHigherLayersDownFirstWhateverTheOrderOfMaking) {
    KSContext& context = KSContext::current();
    context.part<Probe<kRenderRank>>();
    context.part<Probe<kGameRank>>();
    context.part<Probe<kSystemRank>>();
    context.part<Probe<kSceneRank>>();
    context.part<Probe<kAppRank>>();
    KSContext::reset();
    EXPECT_EQ(teardown_log, (std::vector<std::string>{"rank 6 sees render", "rank 5 sees render",
                                                      "rank 3 sees render", "rank 1", "rank 0"}));
    EXPECT_EQ(context.find<Probe<kAppRank>>(), nullptr);
    EXPECT_EQ(context.part<Probe<kAppRank>>().value, 0); // made afresh
}

TEST_F(KSContextTest, ReferencesReleasedWhileAPartGoesAreGivenUpWithIt) {
    // Weak pointers watch both objects without keeping them alive: one is queued before the reset,
    // the other during it.
    std::weak_ptr<int> watched = KSContext::current().part<Releasing>().held;
    auto pending = std::make_shared<int>(1);
    std::weak_ptr<int> pending_watch = pending;
    KSReleaseLater(std::move(pending));
    EXPECT_EQ(KSPendingReleaseCount(), 1u);
    KSContext::reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(pending_watch.expired());
    EXPECT_EQ(KSPendingReleaseCount(), 0u);
}

TEST_F(KSContextTest, ResetForgetsTheDataFolder) {
    KSContext::current().data().setBaseDataPath("/somewhere/");
    KSContext::current().data().setLocale("de");
    KSContext::reset();
    EXPECT_EQ(KSContext::current().data().baseDataPath(), "");
    EXPECT_FALSE(KSContext::current().data().currentLocaleName());
}
