#pragma once
// Transfers of one caller made side by side: a worker hands over a batch of downloads (the
// pictures of an item, its description) and goes on, or waits until every one has ended. The
// pool's threads live as long as the pool, so each keeps its connections to a host open from
// one batch to the next, and each transfer obeys the abort check and the pacer of the thread
// that handed the batch over (transfer_abort.h, request_pacer.h): stop and pause reach the
// pool's transfers as they reach the caller's own, and paced requests keep their turns. A job
// may hand a further batch to its own pool (it must not wait for it there).
//
// Pools may share their threads (FetchThreads): the five workers of a run each hand their
// batches to a pool of their own, and the run's threads serve them all, first come first
// served. What one item can start is then started as long as the run has a thread free, and
// the threads are the bound on the connections the run holds to any one host.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quobix::web {

// Jobs handed over together. Each job writes its own result (into storage that outlives
// the batch's jobs, such as a shared_ptr the job holds), so the caller reads the results in
// the order it chose, whatever order the transfers ended in. A job must not throw; one that
// does is treated as finished.
class FetchBatch {
public:
    FetchBatch() = default;  // an empty batch: nothing to wait for
    // Returns when every job of the batch has ended.
    void wait() const;

private:
    friend class FetchPool;
    friend class FetchThreads;
    struct State;
    std::shared_ptr<State> m_state;
};

class FetchThreads;
namespace detail {
struct PoolJobs;  // a pool's jobs not yet ended
}

class FetchPool {
public:
    // At most `threads` transfers at once; 0 or 1 runs every job on the caller's thread as it
    // is handed over. Otherwise every job runs on the pool's threads, a batch of one too.
    explicit FetchPool(std::size_t threads);
    // Every job runs on `shared`'s threads, beside the jobs of the other pools that share
    // them.
    explicit FetchPool(std::shared_ptr<FetchThreads> shared);
    ~FetchPool();  // lets the jobs handed over end (then ends the pool's own threads)
    FetchPool(const FetchPool&) = delete;
    FetchPool& operator=(const FetchPool&) = delete;

    // Hands the jobs over and returns at once (after running them, without threads).
    // Safe from any thread.
    FetchBatch start(std::vector<std::function<void()>> jobs);
    // Hands the jobs over and waits for them.
    void runAll(std::vector<std::function<void()>> jobs) { start(std::move(jobs)).wait(); }

private:
    const std::size_t m_threadLimit;
    std::shared_ptr<FetchThreads> m_threads;
    std::shared_ptr<detail::PoolJobs> m_jobs;
};

// Threads that serve the jobs of every pool made over them, in the order they were handed
// over; started as the jobs waiting outnumber the idle threads, up to the count.
class FetchThreads {
public:
    explicit FetchThreads(std::size_t count);
    ~FetchThreads();  // lets every job handed over end, then ends the threads
    FetchThreads(const FetchThreads&) = delete;
    FetchThreads& operator=(const FetchThreads&) = delete;

    std::size_t count() const { return m_limit; }

private:
    friend class FetchPool;
    struct Task {
        std::shared_ptr<FetchBatch::State> batch;
        std::size_t job;
    };
    void hand(const std::shared_ptr<FetchBatch::State>& batch);
    void startThreads();  // under m_mutex: as many as the waiting jobs want
    void threadBody();

    const std::size_t m_limit;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<Task> m_tasks;
    std::size_t m_idleThreads = 0;  // threads waiting for a job
    bool m_ending = false;
};

// Hands the jobs to `pool`, or runs them one after another on the calling thread without
// one; the batch to wait for.
FetchBatch startAll(FetchPool* pool, std::vector<std::function<void()>> jobs);
// The same, waiting for them.
void runAll(FetchPool* pool, std::vector<std::function<void()>> jobs);

}  // namespace quobix::web
