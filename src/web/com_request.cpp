/*
 * Turns a caller's ComRequest into a TransferSpec with a fixed set of header lines, runs it once
 * through detail::runTransfer and hands back the body. Cookies travel as plain text on both ways:
 * the caller's text becomes a header line, and the answer's header lines go through
 * appendSetCookies into the caller's request. Failure is told only by an empty body, so a caller
 * cannot tell it from an answer that was empty.
 */
#include "web/com_request.h"

#include "web/cookie_merge.h"
#include "web/request_address.h"
#include "web/request_timeouts.h"
#include "web/transfer.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

// What the first of the system's HTTP objects calls itself when the caller names no agent.
constexpr std::string_view kObjectAgent =
    "Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";

}  // namespace

std::string comRequest(ComRequest& request) {
    using detail::safeHeaderLine;
    detail::TransferSpec spec;
    spec.address = detail::requestAddress(request.url);
    // Leaves before anything is sent, so newCookies keeps what it held.
    if (spec.address.empty()) {
        return {};
    }
    spec.verb = request.verb.empty() ? "GET" : request.verb;
    spec.headers = {
        safeHeaderLine("User-Agent: " + std::string(kObjectAgent)),
        safeHeaderLine("Referer: " + (request.referrer.empty() ? request.url : request.referrer)),
        safeHeaderLine("Accept: " + std::string(kPictureAccept)),
        safeHeaderLine("Accept-Language: zh-cn"),
        safeHeaderLine("Content-Type: application/x-www-form-urlencoded"),
    };
    if (!request.cookieText.empty()) {
        spec.headers.push_back(safeHeaderLine("Cookie: " + request.cookieText));
    }
    if (!request.formText.empty()) {
        spec.body = detail::wireBytes(request.formText);
    }
    spec.proxy = request.proxy;
    spec.phaseTimeouts = comTimeouts(request.timeLimit);
    spec.kind = request.kind;

    detail::TransferOutcome outcome = detail::runTransfer(spec);
    if (!outcome.ok()) {
        return {};
    }
    // Reached only after a successful transfer; without a value in the optional the answer's
    // cookies are dropped.
    if (request.newCookies) {
        appendSetCookies(*request.newCookies, outcome.headerLines());
    }
    return std::move(outcome.body);
}

}  // namespace quobix::web
