/*
 * Wraps the calendar calls of Windows and POSIX, which differ in name and argument order; results
 * land in the caller's own std::tm.
 */
#include "base/local_time.h"

namespace quobix {

std::tm localCalendarTime(std::time_t time) {
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &time);
#else
    ::localtime_r(&time, &local);
#endif
    return local;
}

std::time_t secondsAsUtc(std::tm calendar) {
#ifdef _WIN32
    return ::_mkgmtime(&calendar);
#else
    return ::timegm(&calendar);
#endif
}

}  // namespace quobix
