#include "web/transfer_abort.h"

#include <utility>

#include "base/per_thread.h"

namespace quobix::web {

namespace {

// The calling thread's check.
struct AbortCheck {
    std::function<bool()> shouldStop;
};

std::function<bool()>& threadCheck() {
    return perThread<AbortCheck>().shouldStop;
}

}  // namespace

ScopedAbortCheck::ScopedAbortCheck(std::function<bool()> shouldStop)
    : m_previous(std::exchange(threadCheck(), std::move(shouldStop))) {}

ScopedAbortCheck::~ScopedAbortCheck() {
    threadCheck() = std::move(m_previous);
}

bool transferShouldStop() {
    const std::function<bool()>& shouldStop = threadCheck();
    return shouldStop && shouldStop();
}

std::function<bool()> currentAbortCheck() {
    return threadCheck();
}

}  // namespace quobix::web
