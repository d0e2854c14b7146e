#pragma once
// A way for a run to stop the transfers of its workers: while a ScopedAbortCheck lives on a
// thread, every transfer that thread makes asks the check a few times a second and ends as
// soon as it says so. An ended transfer returns like a failed one (empty body).

#include <functional>

namespace quobix::web {

class ScopedAbortCheck {
public:
    explicit ScopedAbortCheck(std::function<bool()> shouldStop);
    ~ScopedAbortCheck();  // the thread's previous check comes back
    ScopedAbortCheck(const ScopedAbortCheck&) = delete;
    ScopedAbortCheck& operator=(const ScopedAbortCheck&) = delete;

private:
    std::function<bool()> m_previous;
};

// What the calling thread's installed check says now; false when none is installed.
bool transferShouldStop();

// The calling thread's installed check itself (empty when none is installed), for a thread
// that makes transfers on its behalf and must stop when it would.
std::function<bool()> currentAbortCheck();

}  // namespace quobix::web
