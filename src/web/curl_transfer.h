#pragma once
// libcurl plumbing that every request engine of the program shares: one global
// initialisation, reusable handles per thread (so a worker keeps its connections alive
// between requests), a DNS cache shared by all threads, and a transfer loop that honours
// the thread's abort check within a tenth of a second.

#include <curl/curl.h>

#include <vector>

#include "web/cookie_store.h"

namespace quobix::web::detail {

// Safe to call from any thread, any number of times.
void ensureCurlGlobalInit();

enum class CookieUse {
    None,         // the handle never reads nor writes any cookie jar
    SystemStore,  // the handle starts from the system store and reports what it changed
};

// The calling thread's handle for the given use, reset to libcurl's defaults with the
// shared DNS cache attached. Valid until the next call with the same use on this thread.
CURL* threadHandle(CookieUse use);

// Loads the given cookies into the handle's own, emptied jar.
void loadCookies(CURL* handle, const std::vector<Cookie>& cookies);
// The cookies the handle's jar holds now.
std::vector<Cookie> handleCookies(CURL* handle);

// Runs the transfer to its end. CURLE_ABORTED_BY_CALLBACK when the thread's abort check
// stopped it.
CURLcode performTransfer(CURL* handle);

}  // namespace quobix::web::detail
