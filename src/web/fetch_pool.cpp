#include "web/fetch_pool.h"

#include <exception>
#include <utility>

#include "web/request_pacer.h"
#include "web/transfer_abort.h"

namespace quobix::web {

// The jobs of one pool that have not ended: the pool waits for them as it goes.
struct detail::PoolJobs {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t open = 0;

    void add(std::size_t count) {
        std::lock_guard lock(mutex);
        open += count;
    }
    void end() {
        std::lock_guard lock(mutex);
        if (--open == 0) {
            ended.notify_all();
        }
    }
    void waitForAll() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return open == 0; });
    }
};

struct FetchBatch::State {
    std::vector<std::function<void()>> jobs;
    // The abort check and the pacer of the thread that handed the jobs over.
    std::function<bool()> abortCheck;
    std::shared_ptr<RequestPacer> pacer;
    std::shared_ptr<detail::PoolJobs> pool;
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

FetchPool::FetchPool(std::size_t threads)
    : m_threadLimit(threads),
      m_threads(threads > 1 ? std::make_shared<FetchThreads>(threads) : nullptr),
      m_jobs(std::make_shared<detail::PoolJobs>()) {}

FetchPool::FetchPool(std::shared_ptr<FetchThreads> shared)
    : m_threadLimit(shared ? shared->count() : 0),
      m_threads(m_threadLimit > 1 ? std::move(shared) : nullptr),
      m_jobs(std::make_shared<detail::PoolJobs>()) {}

FetchPool::~FetchPool() {
    m_jobs->waitForAll();
}

FetchBatch FetchPool::start(std::vector<std::function<void()>> jobs) {
    FetchBatch batch;
    if (!m_threads) {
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
    batch.m_state->pool = m_jobs;
    batch.m_state->remaining = batch.m_state->jobs.size();
    m_jobs->add(batch.m_state->jobs.size());
    m_threads->hand(batch.m_state);
    return batch;
}

FetchThreads::FetchThreads(std::size_t count) : m_limit(count) {}

FetchThreads::~FetchThreads() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void FetchThreads::hand(const std::shared_ptr<FetchBatch::State>& batch) {
    const std::size_t count = batch->jobs.size();
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t job = 0; job < count; ++job) {
            m_tasks.push_back({batch, job});
        }
        startThreads();
    }
    // As many threads as there are jobs: the others sleep on.
    if (count >= m_limit) {
        m_work.notify_all();
    } else {
        for (std::size_t job = 0; job < count; ++job) {
            m_work.notify_one();
        }
    }
}

void FetchThreads::startThreads() {
    // A new thread takes a job as it starts; until it has, it counts as idle.
    while (m_threads.size() < m_limit && m_tasks.size() > m_idleThreads) {
        m_threads.emplace_back([this] { threadBody(); });
        ++m_idleThreads;
    }
}

void FetchThreads::threadBody() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [this] { return m_ending || !m_tasks.empty(); });
        --m_idleThreads;
        if (m_tasks.empty()) {
            return;  // ending, and every job handed over has been taken
        }
        const Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        {
            const ScopedAbortCheck abortCheck(task.batch->abortCheck);
            const ScopedPacer pacing(task.batch->pacer);
            runGuarded(task.batch->jobs[task.job]);
        }
        {
            std::lock_guard batchLock(task.batch->mutex);
            if (--task.batch->remaining == 0) {
                task.batch->done.notify_all();
            }
        }
        task.batch->pool->end();
        lock.lock();
        ++m_idleThreads;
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
