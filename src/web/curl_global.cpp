#include "web/curl_global.h"

#include <curl/curl.h>

#include <atomic>

#include "web/time_limited_request.h"

namespace quobix::web {
namespace {

using namespace std::chrono_literals;

// Long enough for an abandoned time-limited request to notice and close its connection.
constexpr std::chrono::milliseconds kRequestThreadsWait = 5s;

std::atomic<int> g_guards{0};

}  // namespace

CurlGlobal::CurlGlobal() : m_ok(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
    if (m_ok) {
        ++g_guards;
    }
}

CurlGlobal::~CurlGlobal() {
    if (!m_ok) {
        return;
    }
    const bool threadsEnded = waitForTimeLimitedRequests(kRequestThreadsWait);
    --g_guards;
    if (threadsEnded) {
        curl_global_cleanup();
    }
}

bool curlGlobalReady() {
    return g_guards.load() > 0;
}

}  // namespace quobix::web
