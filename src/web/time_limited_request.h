#pragma once
// The time-limited request: a plain-HTTP request with one limit on the whole request, for
// the slow data services (property lists, the Brand-word list) and description pictures of
// unknown type. A server that never answers costs the caller the limit and no more.
//
// It runs on the caller's thread like every request, so the thread's abort check
// (transfer_abort.h) reaches it: a pause holds it (without using up its limit) and a stop
// ends it.

#include <chrono>
#include <optional>
#include <string>

#include "base/result.h"
#include "web/request.h"
#include "web/web_settings.h"

namespace quobix::web {

struct TimeLimitedRequest {
    std::string url;              // plain HTTP only: another scheme (HTTPS too) gives ""
    Method method = Method::Get;  // GET or POST; HEAD gives ""
    std::string formText;         // the POST body
    // Sent as a Cookie line when not empty; then the shared store's cookies are not sent and
    // the answer's are not kept, unless storeCookies asks for that.
    std::string cookieText;
    std::optional<std::string> newCookies;  // out, only when it has a value
    std::string proxy;                      // "host:port" (spaces ignored); empty: direct
    std::chrono::seconds timeLimit{90};     // for the whole request
    std::string extraHeaders;               // lines each ending in "\r\n"
    std::string userName;                   // for a server that asks for credentials
    std::string password;
    std::optional<std::string> responseHeaders;  // out, only when it has a value (raw block)
    bool storeCookies = false;                   // the answer's cookies go into the shared store
    // The kind's time limit (web_settings.h) ends the request too, when it is the shorter.
    RequestKind kind = RequestKind::PropertyList;
    std::optional<Failure> failure;  // out: why no answer came; none when one came
};

// Runs the request and returns the body; "" on failure, past the limit, when the calling
// thread's abort check stops it, for HEAD and for any address that is not plain HTTP. The
// out parameters but `failure` change only with a complete answer.
std::string fetch(TimeLimitedRequest& request);

}  // namespace quobix::web
