#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

namespace quobix {

// The Run log's time stamp: "%d年%d月%d日" then "%d时%d分%d秒" when the seconds are not 0,
// else "%d时%d分" when the minutes are not 0, else "%d时" when the hour is not 0, else
// nothing; no leading zeros.
std::string logTimeStamp(const std::tm& local);
std::string logTimeStamp();

// A moment for people, in local time: "2027-01-03 09:05".
std::string localMinuteText(std::int64_t secondsSinceEpoch);

// Whole seconds (milliseconds) between 1970-01-01 08:00:00 local time and the given
// moment in local time, as decimal text.
std::string secondTimeStamp(std::chrono::system_clock::time_point now);
std::string secondTimeStamp();
std::string millisecondTimeStamp(std::chrono::system_clock::time_point now);
std::string millisecondTimeStamp();

}  // namespace quobix
