#include "text/time_stamps.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_environment.h"

namespace quobix {
namespace {

TEST(TimeStamps, LogTimeStampForms) {
    struct Case {
        int hour;
        int minute;
        int second;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {4, 6, 41, "2017年8月3日4时6分41秒"}, {0, 0, 5, "2017年8月3日0时0分5秒"},
        {14, 30, 0, "2017年8月3日14时30分"},  {0, 7, 0, "2017年8月3日0时7分"},
        {9, 0, 0, "2017年8月3日9时"},         {0, 0, 0, "2017年8月3日"},
    };
    for (const auto& c : cases) {
        std::tm local{};
        local.tm_year = 2017 - 1900;
        local.tm_mon = 7;
        local.tm_mday = 3;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(logTimeStamp(local), c.expected);
    }
    EXPECT_TRUE(logTimeStamp().find("年") != std::string::npos);
}

// Runs the body with the process time zone set to a POSIX TZ value, then restores it.
class TimeZone {
public:
    explicit TimeZone(const char* zone) : m_zone(std::in_place, "TZ", zone) { tzset(); }
    ~TimeZone() {
        m_zone.reset();
        tzset();
    }

private:
    std::optional<test::ScopedEnvironment> m_zone;
};

TEST(TimeStamps, CountedFromEightOClockLocalTime) {
    const auto moment =
        std::chrono::system_clock::from_time_t(1500000000) + std::chrono::milliseconds(123);
    {
        // At UTC+8 the local clock starts its count exactly at the Unix epoch.
        TimeZone zone("CST-8");
        EXPECT_EQ(secondTimeStamp(moment), "1500000000");
        EXPECT_EQ(millisecondTimeStamp(moment), "1500000000123");
    }
    {
        // On UTC the local clock shows eight hours less than Beijing.
        TimeZone zone("UTC0");
        EXPECT_EQ(secondTimeStamp(moment), "1499971200");
        EXPECT_EQ(millisecondTimeStamp(moment), "1499971200123");
    }
    {
        // Local time (summer time included) is what counts.
        TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(secondTimeStamp(moment), std::to_string(1500000000LL - 4 * 3600 - 8 * 3600));
    }
    EXPECT_FALSE(secondTimeStamp().empty());
    EXPECT_EQ(millisecondTimeStamp().size(), secondTimeStamp().size() + 3);
}

}  // namespace
}  // namespace quobix
