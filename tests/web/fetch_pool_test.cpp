// The fetch pool: a batch runs side by side, every job's result lands in its own place, and
// the caller's abort check reaches the jobs on the pool's threads.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "web/fetch_pool.h"
#include "web/transfer_abort.h"

namespace quobix::web {
namespace {

TEST(FetchPoolTest, RunsABatchSideBySideWithResultsInPlace) {
    FetchPool pool(4);
    for (int batch = 0; batch < 3; ++batch) {  // the same threads serve batch after batch
        std::vector<std::string> results(20);
        std::atomic<int> running{0};
        std::atomic<int> mostAtOnce{0};
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < results.size(); ++i) {
            jobs.emplace_back([&, i] {
                const int now = ++running;
                int seen = mostAtOnce.load();
                while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                --running;
                results[i] = "picture " + std::to_string(i);
                if (i == 7) {
                    throw std::runtime_error("a job that fails ends as finished");
                }
            });
        }
        pool.runAll(jobs);
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i], "picture " + std::to_string(i));
        }
        EXPECT_LE(mostAtOnce.load(), 4);
    }
}

TEST(FetchPoolTest, JobsSeeTheCallersAbortCheck) {
    FetchPool pool(3);
    std::atomic<bool> stop{false};
    const ScopedAbortCheck check([&stop] { return stop.load(); });
    std::vector<int> seen(6, -1);
    std::vector<std::function<void()>> jobs;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        jobs.emplace_back([&seen, i] { seen[i] = transferShouldStop() ? 1 : 0; });
    }
    pool.runAll(jobs);
    EXPECT_EQ(seen, std::vector<int>(6, 0));
    stop = true;
    pool.runAll(jobs);
    EXPECT_EQ(seen, std::vector<int>(6, 1));
    // Without a pool the jobs run on the caller's own thread, under the same check.
    seen.assign(6, -1);
    runAll(nullptr, jobs);
    EXPECT_EQ(seen, std::vector<int>(6, 1));
}

}  // namespace
}  // namespace quobix::web
