/*
 * Keeps one stop check per thread and nests them: a ScopedAbortCheck swaps its own in and puts the
 * former back, so they must end in reverse order, on the thread that made them.
 */
#include "web/transfer_abort.h"

#include <utility>

namespace quobix::web {

namespace {

thread_local std::function<bool()> t_shouldStop;

}  // namespace

ScopedAbortCheck::ScopedAbortCheck(std::function<bool()> shouldStop)
    : m_previous(std::exchange(t_shouldStop, std::move(shouldStop))) {}

ScopedAbortCheck::~ScopedAbortCheck() {
    t_shouldStop = std::move(m_previous);
}

bool transferShouldStop() {
    return t_shouldStop && t_shouldStop();
}

std::function<bool()> currentAbortCheck() {
    return t_shouldStop;
}

}  // namespace quobix::web
