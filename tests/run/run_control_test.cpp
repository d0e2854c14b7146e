// The pause gate: who waits at it, who passes, and what lets them go.

#include <gtest/gtest.h>

#include <future>

#include "harvest/run/run_control.h"
#include "run_fixture.h"

namespace quobix::test {
namespace {

// Each wait on waitingWorkers makes sure the threads are at the gate before it opens. Had resume
// run first, a late checkpoint would pass without waiting and prove nothing.
TEST(RunControl, PauseHoldsWorkersAtTheGateUntilResumeOrStop) {
    RunControl control;
    control.pause();
    auto first = std::async(std::launch::async, [&] { return control.checkpoint(); });
    auto second = std::async(std::launch::async, [&] { return control.checkpoint(); });
    ASSERT_TRUE(eventually([&] { return control.waitingWorkers() == 2; }));

    control.resume();
    ASSERT_EQ(first.wait_for(kHangGuard), std::future_status::ready);
    ASSERT_EQ(second.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());

    control.pause();
    auto ending = std::async(std::launch::async, [&] { return control.checkpoint(); });
    ASSERT_TRUE(eventually([&] { return control.waitingWorkers() == 1; }));
    control.requestStop();
    ASSERT_EQ(ending.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_FALSE(ending.get()) << "a stopped worker leaves";
    // The stop outlasts the worker it released: a later checkpoint returns false at once instead
    // of waiting, until reset clears the pause and the stop together.
    EXPECT_FALSE(control.checkpoint());

    control.reset();
    EXPECT_TRUE(control.checkpoint());
}

TEST(RunControl, AWorkerHoldingARunLockIsNeitherPausedNorEnded) {
    RunControl control;
    control.pause();
    // With both set, only the locks below can explain a checkpoint that passes.
    control.requestStop();
    {
        RunControl::RunLock lock(control);
        EXPECT_TRUE(control.checkpoint());
    }
    {
        // This lock is not given the control, so the exemption goes by what the thread holds.
        PropertyListLock lock;
        EXPECT_TRUE(threadHoldsRunLock());
        EXPECT_TRUE(control.checkpoint());
    }
    EXPECT_FALSE(threadHoldsRunLock());
    EXPECT_FALSE(control.checkpoint());
}

}  // namespace
}  // namespace quobix::test
