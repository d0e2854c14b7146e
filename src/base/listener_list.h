#pragma once
// The change listeners of one observable object (the options, the item list, the cookie
// store), with a lifetime guard: once remove(id) has returned, that listener is not running
// on any other thread and is never called again. So a listener may capture `this` of an
// object that removes it in its destructor.
//
// Listeners run on the thread that notifies, without this list's lock held: a listener may
// read its owner, add listeners and remove listeners (itself included). A listener added
// during a notification is first called by the next one.
//
// remove(id) waits for calls of that listener in progress on other threads, so it must not be
// called while holding a lock that the listener itself takes. A call of the listener further
// up the caller's own stack is not waited for: a listener that removes itself returns
// normally.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quobix {

template <typename... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Returns the id for remove(); ids start at 1 and are never reused.
    int add(Listener listener) {
        std::lock_guard lock(m_mutex);
        const int id = m_nextId++;
        m_slots.push_back(std::make_shared<Slot>(id, std::move(listener)));
        return id;
    }

    // An unknown id is ignored.
    void remove(int id) {
        std::unique_lock lock(m_mutex);
        const auto found = std::find_if(m_slots.begin(), m_slots.end(),
                                        [id](const auto& slot) { return slot->id == id; });
        if (found == m_slots.end()) {
            return;
        }
        const std::shared_ptr<Slot> slot = *found;
        m_slots.erase(found);
        slot->removed = true;
        const std::thread::id self = std::this_thread::get_id();
        m_callEnded.wait(lock, [&] {
            return std::all_of(slot->callers.begin(), slot->callers.end(),
                               [self](std::thread::id caller) { return caller == self; });
        });
    }

    // Calls every listener present when the notification starts, in the order they were
    // added, skipping those removed meanwhile.
    void notify(Args... args) {
        // Not named "slots": the Qt front end includes this header, and Qt defines that word.
        std::vector<std::shared_ptr<Slot>> present;
        {
            std::lock_guard lock(m_mutex);
            present = m_slots;
        }
        for (const std::shared_ptr<Slot>& slot : present) {
            CallGuard call(*this, *slot);
            if (call.entered()) {
                slot->listener(args...);
            }
        }
    }

private:
    struct Slot {
        Slot(int slotId, Listener function) : id(slotId), listener(std::move(function)) {}
        const int id;
        const Listener listener;
        // Guarded by the list's mutex.
        bool removed = false;
        std::vector<std::thread::id> callers;  // one entry per call in progress
    };

    // Registers one call of a listener for as long as it runs, unless it was removed first;
    // the call's end wakes a remove() that waits for it, also when the listener throws.
    class CallGuard {
    public:
        CallGuard(ListenerList& list, Slot& slot) : m_list(list), m_slot(slot) {
            std::lock_guard lock(m_list.m_mutex);
            if (!m_slot.removed) {
                m_slot.callers.push_back(m_caller);
                m_entered = true;
            }
        }
        ~CallGuard() {
            if (!m_entered) {
                return;
            }
            // Woken under the lock: once it is released, a waiting remove() may return and
            // its caller destroy the list.
            std::lock_guard lock(m_list.m_mutex);
            auto& callers = m_slot.callers;
            callers.erase(std::find(callers.begin(), callers.end(), m_caller));
            m_list.m_callEnded.notify_all();
        }
        CallGuard(const CallGuard&) = delete;
        CallGuard& operator=(const CallGuard&) = delete;

        bool entered() const { return m_entered; }

    private:
        ListenerList& m_list;
        Slot& m_slot;
        const std::thread::id m_caller = std::this_thread::get_id();
        bool m_entered = false;
    };

    std::mutex m_mutex;
    std::condition_variable m_callEnded;
    std::vector<std::shared_ptr<Slot>> m_slots;
    int m_nextId = 1;
};

}  // namespace quobix
