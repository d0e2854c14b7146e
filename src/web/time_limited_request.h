#pragma once
// The Time-limited request: a plain-HTTP request on a thread of its own that the caller
// waits for at most a number of seconds, for the slow data services (property lists, the
// Brand-word list) and description pictures of unknown type. A server that never answers
// costs the caller the limit and no more.
//
// A request given up on is safe by construction: the request thread owns its share of
// everything it writes, ends its transfer by its own time limit (the same limit) and by an
// abandon flag it checks several times a second, and never touches the caller's variables.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "web/web_settings.h"

namespace quobix::web {

struct TimeLimitedRequest {
    std::string url;       // plain HTTP only: another scheme (HTTPS too) gives ""
    std::string verb;      // "GET" or "POST" in any letter case; "GET" when empty; others give ""
    std::string formText;  // the POST body
    // Sent as a Cookie line when not empty; then the shared store's cookies are not sent and
    // the answer's are not kept, unless storeCookies asks for that.
    std::string cookieText;
    std::optional<std::string> newCookies;  // out, only when it has a value
    std::string proxy;                      // "host:port" (spaces ignored); empty: direct
    int timeLimit = 0;                      // seconds for the whole request; 90 when 0
    // Keeps a user interface alive while waiting: called several times a second, it handles
    // the pending window messages and says whether there were any. Each time it did, the wait
    // starts over with the full limit (the transfer itself still ends at its own limit).
    std::function<bool()> pumpMessages;
    std::string extraHeaders;  // lines each ending in "\r\n"
    std::string userName;      // for a server that asks for credentials
    std::string password;
    std::optional<std::string> responseHeaders;  // out, only when it has a value (raw block)
    bool storeCookies = false;                   // the answer's cookies go into the shared store
    // The kind's time limit (web_settings.h) ends the transfer too, when it is the shorter.
    RequestKind kind = RequestKind::PropertyList;
};

// Runs the request and returns the body; "" on failure, on time-out, when the calling
// thread's abort check (transfer_abort.h) stops the wait, for another verb and for any
// address that is not plain HTTP. The out parameters change only with a complete answer.
std::string timeLimitedRequest(TimeLimitedRequest& request);

// Request threads still running, abandoned ones included; each ends within a fraction of a
// second of being abandoned.
std::size_t timeLimitedRequestsRunning();

// Waits until no request thread runs and every one has ended and been joined (for program
// exit and tests); false when `limit` passed first.
bool waitForTimeLimitedRequests(std::chrono::milliseconds limit);

}  // namespace quobix::web
