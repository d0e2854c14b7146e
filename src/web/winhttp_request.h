#pragma once
// The WinHTTP request: the second try when a Web request brought nothing back. It takes the
// Web request's parameters and rules (web_request.h) with these differences: a User-Agent
// line among the default headers, explicit cookies only (the shared store is never used) and
// always merged, the answer's status code, and a time limit for every phase.

#include <string>

#include "web/web_request.h"

namespace quobix::web {

struct WinHttpRequest : WebRequest {
    int status = 0;  // out: the HTTP status code of the final answer; 0 when none came
    // Seconds for each phase (resolve, connect, send, receive): 0 means 15; -1 sets none, and
    // the engine's own limits apply (winHttpTimeouts in request_timeouts.h).
    int timeLimit = 0;
};

// Sends the request and returns the body. `cookieText` (even without a value) goes out as
// the Cookie line when not empty and, on return, is merged with the cookies the answer set.
// `extraHeaders` returns the header text sent (defaults added); `responseHeaders` the answer's
// header lines without the status line, "Set-Cookie" normalised. An address that cannot be
// opened returns "" and changes nothing; a failed or stopped transfer returns "" with empty
// responseHeaders, newCookies and status 0.
std::string winHttpRequest(WinHttpRequest& request);

}  // namespace quobix::web
