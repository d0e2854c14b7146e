// The fetch pool: a batch runs side by side, every job's result lands in its own place, and
// the caller's abort check and pacer reach the jobs on the pool's threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "web/fetch_pool.h"
#include "web/request_pacer.h"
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

TEST(FetchPoolTest, JobsSeeTheCallersAbortCheckAndPacer) {
    FetchPool pool(3);
    std::atomic<bool> stop{false};
    const ScopedAbortCheck check([&stop] { return stop.load(); });
    const auto pacer = std::make_shared<RequestPacer>(std::chrono::milliseconds(1),
                                                      std::vector<std::string>{"example.com"});
    const ScopedPacer pacing(pacer);
    std::vector<std::shared_ptr<RequestPacer>> pacers(4);
    std::vector<std::function<void()>> pacerJobs;
    for (std::size_t i = 0; i < pacers.size(); ++i) {
        pacerJobs.emplace_back([&pacers, i] { pacers[i] = currentPacer(); });
    }
    pool.runAll(pacerJobs);
    EXPECT_EQ(pacers, std::vector<std::shared_ptr<RequestPacer>>(4, pacer));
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

// A batch of one runs on the pool too, so the caller goes on at once; and a job hands a
// further batch to its own pool, whose results the caller reads in place.
TEST(FetchPoolTest, ABatchOfOneRunsBesideTheCallerAndAJobHandsOnFurtherJobs) {
    FetchPool pool(2);
    std::mutex mutex;
    std::condition_variable changed;
    bool callerWentOn = false;
    bool jobSawCallerGoOn = false;
    std::vector<std::string> pictures(3);
    FetchBatch pictureBatch;
    const FetchBatch description = pool.start({[&] {
        {
            std::unique_lock lock(mutex);
            // Only a job run on the caller's own thread would wait out the bound here.
            jobSawCallerGoOn =
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return callerWentOn; });
        }
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            jobs.emplace_back([&pictures, i] { pictures[i] = "picture " + std::to_string(i); });
        }
        pictureBatch = pool.start(std::move(jobs));
    }});
    {
        std::lock_guard lock(mutex);
        callerWentOn = true;
    }
    changed.notify_all();
    description.wait();
    EXPECT_TRUE(jobSawCallerGoOn);
    pictureBatch.wait();
    EXPECT_EQ(pictures, (std::vector<std::string>{"picture 0", "picture 1", "picture 2"}));
}

// Pools over shared threads (a run's workers): the threads bound the jobs of all of them
// together, and each pool waits only for its own jobs as it goes.
TEST(FetchPoolTest, PoolsOverSharedThreadsShareTheirBound) {
    const auto threads = std::make_shared<FetchThreads>(3);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> ended{0};
    const auto job = [&] {
        const int now = ++running;
        int seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
        ++ended;
    };
    const auto worker = [&] {
        FetchPool pool(threads);
        for (int batch = 0; batch < 3; ++batch) {
            pool.start(std::vector<std::function<void()>>(5, job));  // not waited for here
        }
    };
    std::thread first(worker);
    std::thread second(worker);
    first.join();
    second.join();
    // Each pool's end waited for its fifteen jobs.
    EXPECT_EQ(ended.load(), 30);
    EXPECT_LE(mostAtOnce.load(), 3);
}

}  // namespace
}  // namespace quobix::web
