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
    std::chrono::milliseconds totalTimeout{0};  // 0: none

    std::string userName;  // for a server that asks for credentials
    std::string password;
};

struct TransferOutcome {
    CURLcode code = CURLE_FAILED_INIT;
    std::string body;
    // The final answer's header block, decoded as GBK: status line and header lines, each
    // ending in "\r\n", then an empty line.
    std::string headers;
    std::string contentType;  // the final answer's, as sent; "" without one
    long status = 0;
    bool bodyTooLarge = false;

    bool ok() const { return code == CURLE_OK && !bodyTooLarge; }
    // Ended by the abort check or the size cap.
    bool stopped() const {
        return bodyTooLarge || code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_FILESIZE_EXCEEDED;
    }
    // Stopped, or ended by a limit: what arrived is not an answer.
    bool cutShort() const { return stopped() || code == CURLE_OPERATION_TIMEDOUT; }
    // The header lines without the status line, as the system HTTP objects hand out all
    // response headers.
    std::string headerLines() const;
};

// Runs the transfer on the calling thread (its abort check applies). A spec whose address
// or verb cannot be used gives CURLE_URL_MALFORMAT and sends nothing.
TransferOutcome runTransfer(const TransferSpec& spec);

}  // namespace quobix::web::detail
