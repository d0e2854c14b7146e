#include "harvest/run/run_control.h"

namespace quobix {
namespace {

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

void RunControl::requestStop() {
    {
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
    if (m_paused && !m_stop) {
        ++m_waiting;
        m_gate.wait(lock, [this] { return !m_paused || m_stop; });
        --m_waiting;
    }
    return !m_stop;
}

std::size_t RunControl::waitingWorkers() const {
    std::lock_guard lock(m_gateMutex);
    return m_waiting;
}

PropertyListLock::PropertyListLock() : m_lock(propertyListMutex()) {}

}  // namespace quobix
