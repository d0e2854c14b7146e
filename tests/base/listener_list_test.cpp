/*
 * Pins down what a listener may rely on when it is removed, added or called across threads. Gates
 * force the critical interleavings one at a time, and the last test then lets notifications and
 * removals collide freely. The common rule is that once remove() has returned on another thread,
 * the listener no longer runs, while a removal from inside a listener must not wait for itself.
 */
#include "base/listener_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/waiting.h"

namespace quobix {
namespace {

using namespace std::chrono_literals;

TEST(ListenerList, RemoveWaitsForACallRunningOnAnotherThread) {
    ListenerList<> listeners;
    test::Gate running;
    test::Gate removing;
    std::atomic<bool> removeReturned{false};
    // Starts as true so that the test also fails if the listener never gets far enough to record
    // an answer.
    bool returnedWhileRunning = true;
    int calls = 0;
    const int id = listeners.add([&] {
        ++calls;
        running.open();
        removing.wait();
        // Time for a remove() that does not wait to return while this call still runs.
        std::this_thread::sleep_for(50ms);
        // Read at the very end of the call: true here would mean remove() came back while the
        // listener was still running.
        returnedWhileRunning = removeReturned.load();
    });

    std::thread notifier([&] { listeners.notify(); });
    running.wait();
    std::thread remover([&] {
        // Opened just before remove(), since nothing can signal from inside it; the listener's
        // sleep covers the gap between the two.
        removing.open();
        listeners.remove(id);
        removeReturned = true;
    });
    remover.join();
    notifier.join();
    EXPECT_FALSE(returnedWhileRunning);

    listeners.notify();
    // The second notification must not reach the removed listener. A plain int is enough, as the
    // thread that raised it has been joined.
    EXPECT_EQ(calls, 1);
}

TEST(ListenerList, AListenerRemovedDuringANotificationIsNotCalledByIt) {
    std::vector<std::string> heard;

    // Removed by a listener called before it, on the notifying thread.
    ListenerList<const std::string&> listeners;
    int later = 0;
    // The listener captures the variable by reference because the id it removes is only known
    // after the next add().
    listeners.add([&](const std::string& news) {
        heard.push_back("first " + news);
        listeners.remove(later);
    });
    later = listeners.add([&](const std::string& news) { heard.push_back("later " + news); });
    listeners.notify("a");
    EXPECT_EQ(heard, std::vector<std::string>{"first a"});

    // Removed from another thread while a listener before it holds the notification up.
    heard.clear();
    ListenerList<const std::string&> held;
    test::Gate running;
    test::Gate resume;
    held.add([&](const std::string& news) {
        heard.push_back("first " + news);
        running.open();
        resume.wait();
    });
    const int second =
        held.add([&](const std::string& news) { heard.push_back("second " + news); });
    std::thread notifier([&] { held.notify("b"); });
    running.wait();
    // The first listener is still blocked here and is released only afterwards. A remove() that
    // waited for the whole notification, and not just for calls of this listener, would deadlock.
    held.remove(second);
    resume.open();
    notifier.join();
    EXPECT_EQ(heard, std::vector<std::string>{"first b"});
}

TEST(ListenerList, ListenersMayAddAndRemoveListenersIncludingThemselves) {
    ListenerList<> listeners;
    std::vector<std::string> heard;
    int once = 0;
    once = listeners.add([&] {
        heard.push_back("once");
        listeners.remove(once);  // returns at once although this very call is running
        listeners.add([&] { heard.push_back("added"); });
    });
    listeners.add([&] { heard.push_back("always"); });

    listeners.notify();
    // "added" joined during this notification and is first called by the next one. "always" must
    // still be reached although the entry before it has vanished.
    EXPECT_EQ(heard, (std::vector<std::string>{"once", "always"}));
    heard.clear();
    listeners.notify();
    EXPECT_EQ(heard, (std::vector<std::string>{"always", "added"}));
}

// A listener that captures an object must not run once the object's owner has removed it,
// however the removal falls among notifications from other threads.
TEST(ListenerList, NoCallRunsAfterRemoveReturnsUnderConcurrentNotifications) {
    ListenerList<> listeners;
    std::atomic<bool> stop{false};
    std::atomic<int> lateCalls{0};
    std::vector<std::thread> notifiers;
    for (int i = 0; i < 2; ++i) {
        notifiers.emplace_back([&] {
            while (!stop) {
                listeners.notify();
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        // The flags are shared with the listener by value of the pointer, so a call that wrongly
        // comes late finds living memory and is counted.
        struct Round {
            std::atomic<bool> called{false};
            std::atomic<bool> removed{false};
        };
        const auto state = std::make_shared<Round>();
        const int id = listeners.add([&lateCalls, state] {
            state->called = true;
            // Giving up the processor between the two flags widens the window in which remove()
            // could return too early.
            std::this_thread::yield();
            if (state->removed) {
                ++lateCalls;
            }
        });
        // Waiting for a first call makes sure that the removal happens while notifications are
        // really reaching this listener.
        const bool called = test::eventually([&] { return state->called.load(); });
        listeners.remove(id);
        state->removed = true;
        if (!called) {
            ADD_FAILURE() << "the notifiers never called the listener";
            // Leaves the loop, not the test: the threads below must still be joined, because
            // destroying a joinable std::thread ends the program.
            break;
        }
    }
    stop = true;
    for (std::thread& notifier : notifiers) {
        notifier.join();
    }
    EXPECT_EQ(lateCalls.load(), 0);
}

}  // namespace
}  // namespace quobix
