#include "text/time_stamps.h"

#include <cstdio>

#include "base/local_time.h"

namespace quobix {

namespace {

// The product counts its stamps from 1970-01-01 08:00:00 on the local clock (the epoch as
// seen in China): the local wall-clock time read as if it were UTC, less eight hours.
constexpr long long kOriginOffsetSeconds = 8LL * 3600;

std::tm localTime(std::time_t time) {
    return localCalendarTime(time);
}

long long wallClockSeconds(std::time_t time) {
    std::tm local = localTime(time);
    return static_cast<long long>(secondsAsUtc(local)) - kOriginOffsetSeconds;
}

}  // namespace

std::string logTimeStamp(const std::tm& local) {
    char buffer[128];
    int length = std::snprintf(buffer, sizeof buffer, "%d年%d月%d日", local.tm_year + 1900,
                               local.tm_mon + 1, local.tm_mday);
    std::string stamp(buffer, static_cast<std::size_t>(length));
    // The smallest unit that isn't zero decides how much is written: 10:00:05 gives "10时0分5秒",
    // 10:05:00 gives "10时5分", and midnight leaves the date alone.
    if (local.tm_sec != 0) {
        length = std::snprintf(buffer, sizeof buffer, "%d时%d分%d秒", local.tm_hour, local.tm_min,
                               local.tm_sec);
    } else if (local.tm_min != 0) {
        length = std::snprintf(buffer, sizeof buffer, "%d时%d分", local.tm_hour, local.tm_min);
    } else if (local.tm_hour != 0) {
        length = std::snprintf(buffer, sizeof buffer, "%d时", local.tm_hour);
    } else {
        length = 0;
    }
    stamp.append(buffer, static_cast<std::size_t>(length));
    return stamp;
}

std::string logTimeStamp() {
    return logTimeStamp(localTime(std::time(nullptr)));
}

std::string localMinuteText(std::int64_t secondsSinceEpoch) {
    const std::tm local = localTime(static_cast<std::time_t>(secondsSinceEpoch));
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return {text, size};
}

std::string secondTimeStamp(std::chrono::system_clock::time_point now) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    return std::to_string(wallClockSeconds(std::chrono::system_clock::to_time_t(seconds)));
}

std::string secondTimeStamp() {
    return secondTimeStamp(std::chrono::system_clock::now());
}

std::string millisecondTimeStamp(std::chrono::system_clock::time_point now) {
    // floor rounds towards the past even before the epoch, so the remainder stays within 0 to 999
    // milliseconds; a truncating cast could make it negative.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - seconds).count();
    const long long wholeSeconds = wallClockSeconds(std::chrono::system_clock::to_time_t(seconds));
    return std::to_string(wholeSeconds * 1000 + milliseconds);
}

std::string millisecondTimeStamp() {
    return millisecondTimeStamp(std::chrono::system_clock::now());
}

}  // namespace quobix
