#pragma once
// libcurl set up once on the main thread, before the first test and so before any thread that
// makes requests, and cleaned up after the last test, when every request thread has ended.

#include <gtest/gtest.h>

#include <optional>

#include "web/curl_global.h"

namespace quobix::test {

class CurlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_curl.emplace();
        ASSERT_TRUE(m_curl->ok());
    }
    void TearDown() override { m_curl.reset(); }

private:
    std::optional<web::CurlGlobal> m_curl;
};

}  // namespace quobix::test
