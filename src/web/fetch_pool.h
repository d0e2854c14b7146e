#pragma once
// Transfers of one caller made side by side: a worker hands over a batch of downloads (the
// pictures of an item) and gets control back when every one has ended. The pool's threads
// live as long as the pool, so each keeps its connections to a host open from one batch to
// the next, and each transfer obeys the abort check of the thread that handed the batch
// over (transfer_abort.h): stop and pause reach the pool's transfers as they reach the
// caller's own.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quobix::web {

class FetchPool {
public:
    // At most `threads` transfers at once; 0 or 1 runs every batch on the caller's thread.
    explicit FetchPool(std::size_t threads);
    ~FetchPool();  // waits for the transfers running now, then ends the threads
    FetchPool(const FetchPool&) = delete;
    FetchPool& operator=(const FetchPool&) = delete;

    // Runs every job and returns when all have ended. Jobs must not throw (one that does is
    // treated as finished); each writes its own result, so the caller reads the results in
    // the order it chose, whatever order the transfers ended in. Threads are started on the
    // first batch that needs them.
    void runAll(const std::vector<std::function<void()>>& jobs);

private:
    struct Task {
        const std::function<void()>* job;
        const std::function<bool()>* abortCheck;
        std::size_t* remaining;
    };
    void startThreads();
    void threadBody();

    const std::size_t m_threadLimit;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Task> m_tasks;
    bool m_ending = false;
};

// Runs the jobs on `pool`, or one after another on the calling thread without one.
void runAll(FetchPool* pool, const std::vector<std::function<void()>>& jobs);

}  // namespace quobix::web
