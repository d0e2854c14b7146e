#pragma once
// The calendar on the user's clock, read the same way on every system.

#include <ctime>

namespace quobix {

// `time` on the local clock (the time zone the user set).
std::tm localCalendarTime(std::time_t time);

// The seconds since 1970-01-01 00:00 UTC of a calendar time read as UTC (the inverse of
// gmtime); fields out of range carry over as in mktime.
std::time_t secondsAsUtc(std::tm calendar);

}  // namespace quobix
