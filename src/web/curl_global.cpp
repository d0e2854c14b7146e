/*
 * Sets libcurl up and cleans it up with an object's lifetime, and counts the successful set-ups so
 * that request code can check for one.
 */
#include "web/curl_global.h"

#include <curl/curl.h>

#include <atomic>

namespace quobix::web {
namespace {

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
    --g_guards;
    curl_global_cleanup();
}

bool curlGlobalReady() {
    return g_guards.load() > 0;
}

}  // namespace quobix::web
