#pragma once
// How the front end reaches the five workers of a run while they work: a pause gate, a stop
// flag and the run lock. Workers stop only at safe points: between pipeline steps, and inside
// a transfer through the thread's transfer abort check. A worker that holds the run lock or
// the Property-list lock is never held at the gate nor ended, so neither lock can be left
// taken by a paused or ending worker.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quobix {

// Marks the calling thread as holding one of the run's locks for its lifetime; safe points
// reached meanwhile let the thread go on.
class LockHold {
public:
    LockHold();
    ~LockHold();
    LockHold(const LockHold&) = delete;
    LockHold& operator=(const LockHold&) = delete;
};

// True while the calling thread holds the run lock or the Property-list lock.
bool threadHoldsRunLock();

class RunControl {
public:
    RunControl() = default;
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // Back to "running, not stopped" for a new run.
    void reset();

    // Every worker stops at its next safe point until resume (or stop).
    void pause();
    void resume();
    bool paused() const;

    // Every worker waits at its next safe point until `until` (a wait of the run, as for a
    // security check), without a change of the pause state; pause and stop act meanwhile as
    // ever. A later call replaces the time.
    void holdUntil(std::chrono::steady_clock::time_point until);

    // Every worker leaves at its next safe point; workers held at the gate leave at once.
    void requestStop();
    bool stopRequested() const;

    // A safe point: waits while the run is paused or held; false when the worker must end.
    // Returns true at once while the calling thread holds a run lock.
    bool checkpoint();

    // Workers waiting at the gate right now.
    std::size_t waitingWorkers() const;

    // The run lock over the Run state, marking its holder for the safe points.
    class RunLock {
    public:
        explicit RunLock(const RunControl& control) : m_lock(control.m_runMutex) {}

    private:
        std::unique_lock<std::mutex> m_lock;
        LockHold m_hold;
    };

private:
    mutable std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_paused = false;
    std::chrono::steady_clock::time_point m_holdUntil{};
    std::atomic<bool> m_stop{false};
    std::size_t m_waiting = 0;
    mutable std::mutex m_runMutex;
};

// The Property-list lock: one for the whole program, held while a property list is
// downloaded and its cache file written, so two workers never write the same cache file.
class PropertyListLock {
public:
    PropertyListLock();

private:
    std::unique_lock<std::mutex> m_lock;
    LockHold m_hold;
};

}  // namespace quobix
