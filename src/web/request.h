#pragma once
// One request and its response: what every request of the program sends and receives on
// libcurl. The presets (page_request.h, second_try_request.h, picture_request.h,
// time_limited_request.h, url_reader.h) decide what to send for their purpose (header lines,
// cookie rules, limits) and describe it here; send() sends exactly that and hands back
// what came.
//
// Every transfer runs on the calling thread and obeys its abort check (transfer_abort.h): a
// paused run holds the transfer there (the time it holds does not count against any limit),
// a stopped one ends it.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "web/address.h"
#include "web/web_settings.h"

namespace quobix::web {

enum class Method { Get, Post, Head };

// "GET", "POST" or "HEAD".
std::string_view verbOf(Method method);

enum class CookiePolicy {
    // No cookie goes out but a Cookie line among the request's own headers; the shared
    // cookie store neither gives nor takes.
    Explicit,
    // The shared store's cookies go out (joined with `extraCookies` in one Cookie line), and
    // what the answers set or remove comes back into it.
    Store,
};

struct RequestLimits {
    // Which of web_settings.h's limits on the whole request applies; it always does.
    RequestKind kind = RequestKind::Page;
    // The caller's own limit on the whole request, when it is the shorter; 0 for none.
    std::chrono::milliseconds total{0};
    // A limit per phase in place of the program-wide connect time-out and low-speed check:
    // resolving and connecting together get twice this, and a connected transfer ends when
    // no byte has moved either way for this long.
    std::optional<std::chrono::milliseconds> perPhase;
};

struct Request {
    Address address;
    Method method = Method::Get;
    // Sent in this order, as given ("Name: value"); nothing else goes out but Host, and
    // Content-Length for a body. Lines must already be safe (safeHeaderLine).
    std::vector<std::string> headers{};
    // Bytes to send; none without a value (a POST without one sends an empty body). HEAD
    // never sends one, as HTTP has it.
    std::optional<std::string> body{};
    CookiePolicy cookies = CookiePolicy::Explicit;
    std::string extraCookies{};  // with CookiePolicy::Store; a safe header value
    // With CookiePolicy::Store: a transfer the abort check ended still hands the store the
    // cookies of the answers that had come (as a browser keeps them once it has the headers).
    // Without it such an answer is nobody's news any more.
    bool keepCookiesWhenStopped = true;
    std::string proxy{};  // "host:port"; empty means direct, whatever the environment says
    bool followRedirects = true;
    bool redirectToHttps = true;  // false: a redirect may lead to plain HTTP only
    RequestLimits limits{};
    std::string userName{};  // sent only to a server that asks for credentials
    std::string password{};
};

struct Response {
    long status = 0;  // the final answer's HTTP status; 0 without an answer
    // The final answer's header block, decoded as GBK: status line and header lines, each
    // ending in "\r\n", then an empty line.
    std::string headers;
    std::string contentType;  // the final answer's, as sent; "" without one
    std::string body;
    // Why no answer came (kind Network, TooLarge or Stopped, with a few words for the Run log);
    // none for an answer, an error status included. A failed transfer hands out no body and
    // no headers: half a page read as a page would pass for an offer without stock.
    std::optional<Failure> failure;

    bool ok() const { return !failure.has_value(); }
    // The header lines without the status line.
    std::string headerLines() const;
};

// The address a request goes to: `url` ("http://" assumed without a scheme) with its host
// lower-cased and the bytes that may not stand in an address (blanks, control characters,
// non-ASCII, as GBK) percent-encoded, everything else as written, the caller's own escapes
// included. Nothing when it cannot be requested (see Address::parse; user information counts
// as unusable too), so that a preset can leave everything unchanged before it sends a byte.
std::optional<Address> requestAddress(std::string_view url);

// The failure of a request whose address cannot be used.
Failure unusableAddress();

// Sends the request on the calling thread and waits for its end.
Response send(const Request& request);

}  // namespace quobix::web
