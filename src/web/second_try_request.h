#pragma once
// The plain second try: asked when a page request brought nothing back. It takes the page
// request's parameters and rules (page_request.h) with these differences: a User-Agent line
// among the default headers, explicit cookies only (the shared store is never used) and
// always merged, the answer's status code, and a limit on every phase of the request.

#include <chrono>
#include <optional>
#include <string>

#include "web/page_request.h"

namespace quobix::web {

struct SecondTryRequest : PageRequest {
    int status = 0;  // out: the HTTP status code of the final answer; 0 when none came
    // The limit on each phase (resolving and connecting, then every wait for a byte); none
    // leaves the program-wide limits of web_settings.h alone.
    std::optional<std::chrono::seconds> phaseLimit = std::chrono::seconds(15);
};

// Sends the request and returns the body. `cookieText` (even without a value) goes out as
// the Cookie line when not empty and, on return, is merged with the cookies the answer set.
// `extraHeaders` returns the header text sent (defaults added); `responseHeaders` the answer's
// header lines without the status line, "Set-Cookie" normalised. An address that cannot be
// opened returns "" and changes nothing but `failure`; a failed or stopped transfer returns ""
// with empty responseHeaders, newCookies and status 0, and says why in `failure`.
std::string fetch(SecondTryRequest& request);

}  // namespace quobix::web
