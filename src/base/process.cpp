/*
 * Answers questions about processes through Windows or POSIX calls.
 */
#include "base/process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>

#include <signal.h>
#include <unistd.h>
#endif

namespace quobix {

#ifdef _WIN32

long currentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

bool runningAsSuperuser() {
    return false;
}

bool processGone(long pid) {
    if (pid <= 0) {
        return false;
    }
    HANDLE process =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    }
    DWORD code = 0;
    // A process that has ended can still be opened while someone holds a handle to it, so its exit
    // code decides.
    const bool ended = ::GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

#else

long currentProcessId() {
    return static_cast<long>(::getpid());
}

bool runningAsSuperuser() {
    return ::geteuid() == 0;
}

bool processGone(long pid) {
    // Signal 0 sends nothing and only checks. ESRCH alone means gone; EPERM means it runs under
    // another user. Zero and negative ids would address process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

#endif

}  // namespace quobix
