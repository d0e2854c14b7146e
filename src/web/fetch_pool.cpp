/*
 * Runs batches of jobs on a fixed number of worker threads, created when the first batch is
 * queued. FetchPool::start queues one task per job; workers take tasks in order, run them under
 * the abort check and pacer of the thread that called start, and count the batch down until
 * FetchBatch::wait can return. With a thread limit of 0 or 1, or with no pool, the jobs run on the
 * caller's thread before the call returns.
 */
#include "web/fetch_pool.h"

#include <exception>
#include <utility>

#include "web/request_pacer.h"
#include "web/transfer_abort.h"

namespace quobix::web {

// The jobs, abort check and pacer are filled in before any task is queued and only read
// afterwards, so workers read them without a lock; mutex guards remaining.
struct FetchBatch::State {
    std::vector<std::function<void()>> jobs;
    // The abort check and the pacer of the thread that handed the jobs over.
    std::function<bool()> abortCheck;
    std::shared_ptr<RequestPacer> pacer;
    std::mutex mutex;
    std::condition_variable done;
    std::size_t remaining = 0;
};

namespace {

void runGuarded(const std::function<void()>& job) {
    try {
        job();
    } catch (const std::exception&) {
        // A job reports through its own result; one that failed leaves it as it was.
    }
}

void runInOrder(const std::vector<std::function<void()>>& jobs) {
    for (const std::function<void()>& job : jobs) {
        runGuarded(job);
    }
}

}  // namespace

void FetchBatch::wait() const {
    // No state means that the jobs already ran inside start, or that there were none.
    if (!m_state) {
        return;
    }
    std::unique_lock lock(m_state->mutex);
    m_state->done.wait(lock, [this] { return m_state->remaining == 0; });
}

FetchPool::FetchPool(std::size_t threads) : m_threadLimit(threads) {}

FetchPool::~FetchPool() {
    {
        // Set under the lock, so a worker cannot miss it between testing its condition and falling
        // asleep.
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

FetchBatch FetchPool::start(std::vector<std::function<void()>> jobs) {
    FetchBatch batch;
    if (m_threadLimit <= 1) {
        runInOrder(jobs);
        return batch;
    }
    if (jobs.empty()) {
        return batch;
    }
    batch.m_state = std::make_shared<FetchBatch::State>();
    batch.m_state->jobs = std::move(jobs);
    batch.m_state->abortCheck = currentAbortCheck();
    batch.m_state->pacer = currentPacer();
    batch.m_state->remaining = batch.m_state->jobs.size();
    const std::size_t count = batch.m_state->jobs.size();
    {
        std::lock_guard lock(m_mutex);
        // New threads first wait for m_mutex, which is held until the whole batch is queued.
        startThreads();
        for (std::size_t job = 0; job < count; ++job) {
            m_tasks.push_back({batch.m_state, job});
        }
    }
    // As many threads as there are jobs: the others sleep on.
    if (count >= m_threadLimit) {
        m_work.notify_all();
    } else {
        for (std::size_t job = 0; job < count; ++job) {
            m_work.notify_one();
        }
    }
    return batch;
}

void FetchPool::startThreads() {
    while (m_threads.size() < m_threadLimit) {
        m_threads.emplace_back([this] { threadBody(); });
    }
}

void FetchPool::threadBody() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        if (m_tasks.empty()) {
            return;  // ending, and every job handed over has been taken
        }
        const Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Released while the job runs, so that other workers can take tasks and start can queue
        // more.
        lock.unlock();
        {
            const ScopedAbortCheck abortCheck(task.batch->abortCheck);
            const ScopedPacer pacing(task.batch->pacer);
            runGuarded(task.batch->jobs[task.job]);
        }
        {
            // Counted only after the job has returned and its abort check and pacer are gone; the
            // batch's mutex also makes the job's results visible to the thread in wait.
            std::lock_guard batchLock(task.batch->mutex);
            if (--task.batch->remaining == 0) {
                task.batch->done.notify_all();
            }
        }
        lock.lock();
    }
}

FetchBatch startAll(FetchPool* pool, std::vector<std::function<void()>> jobs) {
    if (pool != nullptr) {
        return pool->start(std::move(jobs));
    }
    runInOrder(jobs);
    return {};
}

void runAll(FetchPool* pool, std::vector<std::function<void()>> jobs) {
    startAll(pool, std::move(jobs)).wait();
}

}  // namespace quobix::web
