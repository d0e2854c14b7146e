#include "base/stop_request.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace quobix {
namespace {

// Set by the handler, read by the main thread: the handler does nothing else. It may run on
// any thread (on Windows always on a thread of its own), so a volatile flag would be a data
// race; a lock-free atomic is safe in a handler and across threads alike.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            g_stopRequested.store(true);
            return TRUE;
        default:
            return FALSE;
    }
}

void catchStops() {
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
void releaseStops() {
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

#else

extern "C" void onStopSignal(int) {
    g_stopRequested.store(true);
}

struct sigaction g_previousInt {};
struct sigaction g_previousTerm {};

void catchStops() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}
void releaseStops() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
}

#endif

}  // namespace

StopRequests::StopRequests() {
    g_stopRequested.store(false);
    catchStops();
}

StopRequests::~StopRequests() {
    releaseStops();
}

bool StopRequests::raised() const {
    return g_stopRequested.load();
}

}  // namespace quobix
