/*
 * Bounds two kinds of wait by kHangGuard: polling a condition, and sleeping until another thread
 * sets a flag.
 */
#include "support/waiting.h"

#include <thread>

namespace quobix::test {

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Gate::open() {
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}

void Gate::wait() {
    std::unique_lock lock(m_mutex);
    // The flag is tested before sleeping, so a gate already open lets callers straight through.
    m_opened.wait_for(lock, kHangGuard, [this] { return m_open; });
}

}  // namespace quobix::test
