#pragma once
// Waiting in tests: one bound that only ends a hung test, polling until something holds, and
// a door that fake-marketplace handlers hold their answers at until the test opens it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quobix::test {

// Long enough for any sane wait under the sanitizers; only there to end a hung test, so no
// test waits this long when it passes.
inline constexpr std::chrono::seconds kHangGuard{60};
// The same bound for Qt's waits, which count milliseconds in an int.
inline constexpr int kHangGuardMs =
    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kHangGuard).count());

// Polls `condition` until it holds; false when kHangGuard passed first.
bool eventually(const std::function<bool()>& condition);

// Handlers wait here until the test opens it, so a run stays in flight while the test looks
// at it. The wait ends after kHangGuard, so a failing test cannot keep the server's threads.
class Gate {
public:
    void open();
    void wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

}  // namespace quobix::test
