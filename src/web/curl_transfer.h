#pragma once
// libcurl plumbing under send() (request.h): a per-thread multi handle that
// keeps the thread's connections (and TLS sessions) alive between requests, and a transfer loop
// that honours the thread's abort check within a tenth of a second.
//
// Nothing of libcurl's is shared between threads: libcurl supports sharing neither cookies
// nor connections across concurrent threads. The system cookie store is the program's own
// (cookie_store.h) and reaches each transfer through loadCookies/handleCookies.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "web/cookie_store.h"

namespace quobix::web::detail {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// A fresh handle for one transfer on the calling thread; it carries no cookie jar unless
// loadCookies gives it one. Null when libcurl has not been set up (curl_global.h) or is out
// of memory.
EasyHandle newTransferHandle();

// Gives the handle a jar holding exactly these cookies.
void loadCookies(CURL* handle, const std::vector<Cookie>& cookies);
// The cookies the handle's jar holds now.
std::vector<Cookie> handleCookies(CURL* handle);

struct TransferEnd {
    CURLcode code = CURLE_OK;
    bool overTimeLimit = false;  // ended by `timeLimit` (code CURLE_OPERATION_TIMEDOUT)
};

// Runs the transfer to its end on the thread's multi handle. CURLE_ABORTED_BY_CALLBACK when
// the thread's abort check stopped it. A positive `timeLimit` ends it once that much time has
// passed outside the abort check: a run paused inside the check does not use up the limit.
TransferEnd performTransfer(CURL* handle, std::chrono::milliseconds timeLimit);

}  // namespace quobix::web::detail
