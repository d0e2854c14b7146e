#pragma once
// One transfer, the core that every request engine of the program sends through: the Web
// request, the WinHTTP and COM requests and the time-limited request each decide what to
// send (their header, cookie and time-out rules) and hand it over here as a TransferSpec;
// this sends exactly that on libcurl and hands back what came.

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "web/request_timeouts.h"
#include "web/web_settings.h"

namespace quobix::web::detail {

struct TransferSpec {
    std::string address;  // absolute http or https address, as requestAddress builds it
    std::string verb = "GET";
    // Bytes to send; none without a value. HEAD never sends one, as HTTP has it.
    std::optional<std::string> body;
    // Sent in this order, as given ("Name: value"); nothing else is added but Host, and
    // Content-Length for a body. Lines must already be safe (safeHeaderLine).
    std::vector<std::string> headers;
    std::string proxy;  // "host:port"; empty means direct, whatever the environment says
    bool followRedirects = true;
    const char* redirectProtocols = "http,https";

    // The shared cookie store's cookies go out, and what the answers set or remove comes back
    // into it. Without it no cookie is sent but the caller's own Cookie line.
    bool useCookieStore = false;
    std::string storeExtraCookies;  // with useCookieStore: joined into the store's Cookie line
    // With useCookieStore: a transfer the thread's abort check ended still hands the store the
    // cookies of the answers that had come (as a browser keeps them once it has the headers).
    // Without it such an answer is nobody's news any more.
    bool storeCookiesWhenStopped = false;

    // Limits. Without either, the program-wide ones of web_settings.h apply: its connect
    // time-out and its low-speed check. Phase time-outs, as the system HTTP objects take
    // them, replace both: resolving and connecting together get resolve + connect, and a
    // connected transfer ends when no byte has moved for the longer of send and receive. A
    // total limit replaces the low-speed check.
    std::optional<PhaseTimeouts> phaseTimeouts;
    std::chrono::milliseconds totalTimeout{0};  // 0: none but the kind's
    // Whatever else is set, the whole transfer ends at the kind's time limit
    // (web_settings.h).
    RequestKind kind = RequestKind::Page;

    std::string userName;  // for a server that asks for credentials
    std::string password;
};

// Why a transfer gave no answer.
enum class TransferFailure {
    None,          // an answer came whole (an error status is an answer too)
    Unusable,      // the address or the verb could not be sent
    NoConnection,  // no connection: unknown host, refused, or the connect time-out
    ClosedEarly,   // the connection broke before the answer was whole
    Stalled,       // nothing (or next to nothing) arrived for too long
    TimeLimit,     // the whole request took longer than its kind's limit
    TooLarge,      // the answer passed the size cap
    Stopped,       // the run stopped (or gave up on) the transfer
    Other,
};

struct TransferOutcome {
    CURLcode code = CURLE_FAILED_INIT;
    TransferFailure failure = TransferFailure::Unusable;
    std::string body;
    // The final answer's header block, decoded as GBK: status line and header lines, each
    // ending in "\r\n", then an empty line.
    std::string headers;
    std::string contentType;  // the final answer's, as sent; "" without one
    long status = 0;

    bool ok() const { return failure == TransferFailure::None; }
    // Why there is no answer, in a few words for the Run log; "" for an answer.
    std::string failureText() const;
    // The header lines without the status line, as the system HTTP objects hand out all
    // response headers.
    std::string headerLines() const;
};

// Runs the transfer on the calling thread (its abort check applies). A spec whose address
// or verb cannot be used gives CURLE_URL_MALFORMAT and sends nothing. A transfer that fails
// in any way (broken off, timed out, stopped, too large) hands out no body: half a page read
// as a page would pass for an offer without stock or location.
TransferOutcome runTransfer(const TransferSpec& spec);

}  // namespace quobix::web::detail
