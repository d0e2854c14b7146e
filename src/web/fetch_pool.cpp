#include "web/fetch_pool.h"

#include <exception>

#include "web/transfer_abort.h"

namespace quobix::web {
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

FetchPool::FetchPool(std::size_t threads) : m_threadLimit(threads) {}

FetchPool::~FetchPool() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

void FetchPool::runAll(const std::vector<std::function<void()>>& jobs) {
    if (m_threadLimit <= 1 || jobs.size() <= 1) {
        runInOrder(jobs);
        return;
    }
    startThreads();
    const std::function<bool()> abortCheck = currentAbortCheck();
    std::size_t remaining = jobs.size();
    std::unique_lock lock(m_mutex);
    for (const std::function<void()>& job : jobs) {
        m_tasks.push_back({&job, &abortCheck, &remaining});
    }
    m_work.notify_all();
    m_done.wait(lock, [&remaining] { return remaining == 0; });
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
            return;  // ending, and no batch is waiting for this thread
        }
        const Task task = m_tasks.front();
        m_tasks.pop_front();
        lock.unlock();
        {
            const ScopedAbortCheck abortCheck(*task.abortCheck);
            runGuarded(*task.job);
        }
        lock.lock();
        if (--*task.remaining == 0) {
            m_done.notify_all();
        }
    }
}

void runAll(FetchPool* pool, const std::vector<std::function<void()>>& jobs) {
    if (pool != nullptr) {
        pool->runAll(jobs);
    } else {
        runInOrder(jobs);
    }
}

}  // namespace quobix::web
