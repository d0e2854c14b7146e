/*
 * Checks the text of a log line with a fixed time, then has five threads share one in-memory log
 * to see that their lines do not mix.
 */
#include "shell/run_log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quobix {
namespace {

std::tm moment() {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so month 7 is August and prints as 8月, without
    // zero padding.
    t.tm_year = 2017 - 1900;
    t.tm_mon = 7;
    t.tm_mday = 3;
    t.tm_hour = 4;
    t.tm_min = 6;
    t.tm_sec = 41;
    return t;
}

TEST(RunLog, LineOpensWithTheTimeStampAndEndsWithOneCrLf) {
    const std::pair<const char*, const char*> cases[] = {
        {" 文件写成功！", "2017年8月3日4时6分41秒 文件写成功！\r\n"},
        {" 文件写成功！\r\n", "2017年8月3日4时6分41秒 文件写成功！\r\n"},
        {"", "2017年8月3日4时6分41秒\r\n"},
        {"a\r\nb", "2017年8月3日4时6分41秒a\r\nb\r\n"},
        {"a\n", "2017年8月3日4时6分41秒a\n\r\n"},
    };
    for (const auto& [message, line] : cases) {
        EXPECT_EQ(formatLogLine(message, moment()), line);
    }
}

TEST(RunLog, LinesFromManyThreadsStayWhole) {
    MemoryRunLog log;
    std::vector<std::thread> workers;
    for (int n = 1; n <= 5; ++n) {
        workers.emplace_back([&log, n] {
            for (int k = 0; k < 200; ++k) {
                log.log("线程：" + std::to_string(n) + "  开始下载 第：" + std::to_string(k));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1000u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.ends_with("\r\n"));
        // The first CRLF sits in the last two bytes, so it is the only one: two messages run
        // together in one entry would fail here.
        EXPECT_EQ(line.find("\r\n"), line.size() - 2);
        EXPECT_NE(line.find("年"), std::string::npos);
    }
}

}  // namespace
}  // namespace quobix
