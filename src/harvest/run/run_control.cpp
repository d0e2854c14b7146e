/*
 * Lets the threads of a run be paused, held until a given time or stopped at checkpoint(), where
 * they wait on one condition variable under m_gateMutex. LockHold raises a count kept per thread,
 * and while it is above zero checkpoint() lets that thread through without looking at the gate.
 */
#include "harvest/run/run_control.h"

namespace quobix {
namespace {

// A count and not a flag, so that locks can nest: after the inner of two ends it is 1 and the
// thread still counts as a holder.
thread_local int t_locksHeld = 0;

std::mutex& propertyListMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

LockHold::LockHold() {
    ++t_locksHeld;
}

LockHold::~LockHold() {
    --t_locksHeld;
}

bool threadHoldsRunLock() {
    return t_locksHeld > 0;
}

void RunControl::reset() {
    std::lock_guard lock(m_gateMutex);
    m_paused = false;
    m_holdUntil = {};
    m_stop = false;
}

void RunControl::pause() {
    std::lock_guard lock(m_gateMutex);
    m_paused = true;
}

void RunControl::resume() {
    {
        std::lock_guard lock(m_gateMutex);
        m_paused = false;
    }
    m_gate.notify_all();
}

bool RunControl::paused() const {
    std::lock_guard lock(m_gateMutex);
    return m_paused;
}

void RunControl::holdUntil(std::chrono::steady_clock::time_point until) {
    {
        std::lock_guard lock(m_gateMutex);
        m_holdUntil = until;
    }
    m_gate.notify_all();
}

void RunControl::requestStop() {
    {
        // Although m_stop is atomic, it is set under the mutex: otherwise a worker between testing
        // its condition and going to sleep could miss the notification.
        std::lock_guard lock(m_gateMutex);
        m_stop = true;
    }
    m_gate.notify_all();
}

bool RunControl::stopRequested() const {
    return m_stop;
}

bool RunControl::checkpoint() {
    if (threadHoldsRunLock()) {
        return true;
    }
    std::unique_lock lock(m_gateMutex);
    // A pause that comes during a hold takes over at once; the hold goes on after it.
    while (!m_stop) {
        // The loop looks again after every wait: a worker released from a pause 30 s before
        // m_holdUntil still waits those 30 s.
        if (m_paused) {
            ++m_waiting;
            m_gate.wait(lock, [this] { return !m_paused || m_stop; });
            --m_waiting;
        } else if (const auto until = m_holdUntil; std::chrono::steady_clock::now() < until) {
            ++m_waiting;
            m_gate.wait_until(lock, until, [this] { return m_paused || m_stop; });
            --m_waiting;
        } else {
            break;
        }
    }
    return !m_stop;
}

std::size_t RunControl::waitingWorkers() const {
    std::lock_guard lock(m_gateMutex);
    return m_waiting;
}

// m_hold is declared after m_lock, so the thread is marked once it has the mutex and unmarked
// before it gives it back.
PropertyListLock::PropertyListLock() : m_lock(propertyListMutex()) {}

}  // namespace quobix
