/*
 * Carries out one request in three stages: it completes the caller's header text, fills a transfer
 * description from the request, and copies the outcome back into the same object. The header text
 * is both the source of the lines handed to the engine and a result for the caller. Cookies travel
 * separately: they are appended to the header text on the way out and merged with the answer's
 * cookies at the end.
 */
#include "web/winhttp_request.h"

#include "text/encoding.h"
#include "text/strings.h"
#include "web/cookie_merge.h"
#include "web/engine_transfer.h"
#include "web/request_timeouts.h"

namespace quobix::web {

namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The Web request's default header lines, each added only when its name (with case) is
// missing, with the User-Agent line between Accept-Language and Content-Type.
std::string withDefaultHeaders(std::string headers, const WinHttpRequest& request,
                               std::string_view cookieText) {
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (headers.find("Accept:") == std::string::npos) {
        // The colon is part of the search, so a caller's "Accept-Language:" does not count as
        // "Accept:". Each default starts with its own line break because the text is non-empty
        // from here on.
        headers += "\r\nAccept: */*";
    }
    if (headers.find("Referer:") == std::string::npos) {
        headers += "\r\nReferer: " + request.url;
    }
    if (headers.find("Accept-Language:") == std::string::npos) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (headers.find("User-Agent:") == std::string::npos) {
        headers += "\r\nUser-Agent: " + std::string(kDefaultAgent);
    }
    if (headers.find("Content-Type:") == std::string::npos) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (!cookieText.empty()) {
        headers += "\r\nCookie: " + std::string(cookieText);
    }
    return headers;
}

// Every non-empty line set on the request as its trimmed name and trimmed value.
std::vector<std::string> headerFields(std::string_view headers) {
    std::vector<std::string> fields;
    for (const std::string& line : split(headers, "\r\n")) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = trim(std::string_view(line).substr(0, colon));
        const std::string value = trim(std::string_view(line).substr(colon + 1));
        // A caller's bare "Accept-Language:" therefore blocks the default above and yields no
        // field itself.
        if (!name.empty() && !value.empty()) {
            fields.push_back(detail::safeHeaderLine(name + ": " + value));
        }
    }
    return fields;
}

}  // namespace

std::string winHttpRequest(WinHttpRequest& request) {
    detail::TransferSpec spec;
    spec.address = detail::engineAddress(request.url);
    // This must come before anything is written to the request, so that an unusable address leaves
    // the caller's fields as they were.
    if (spec.address.empty()) {
        return {};
    }
    const int method = (request.method == 1 || request.method == 2) ? request.method : 0;
    spec.verb = method == 1 ? "POST" : method == 2 ? "HEAD" : "GET";
    const std::string cookieText = request.cookieText.value_or("");

    request.extraHeaders = withDefaultHeaders(std::move(request.extraHeaders), request, cookieText);
    spec.headers = headerFields(request.extraHeaders);
    // bodyBytes win over formText and go out unconverted; only formText passes through the GBK
    // conversion.
    if (!request.bodyBytes.empty()) {
        spec.body = request.bodyBytes;
    } else if (!request.formText.empty()) {
        spec.body = detail::wireBytes(request.formText);
    }
    spec.proxy = request.proxy;
    spec.followRedirects = !request.noRedirect;
    detail::applyPhaseTimeouts(spec, winHttpTimeouts(request.timeLimit));

    detail::TransferOutcome outcome = detail::runTransfer(spec);
    std::string body;
    if (outcome.ok()) {
        body = std::move(outcome.body);
        // The order matters: newCookies is read from the decoded and normalised text stored here,
        // not from the raw block.
        request.responseHeaders =
            normalizeSetCookie(gbkToUtf8(detail::headerLinesOf(outcome.headerBlock)));
        request.newCookies = newCookiesFrom(request.responseHeaders);
        request.status = static_cast<int>(outcome.status);
    } else {
        request.responseHeaders.clear();
        request.newCookies.clear();
        request.status = 0;
    }
    // Merged whether or not the caller passed cookies: the text then only loses its spaces.
    std::string merged = cookieText;
    cookieMerge(merged, request.newCookies);
    // A caller who passed no cookies keeps an empty optional; the merged text is then dropped.
    if (request.cookieText) {
        request.cookieText = std::move(merged);
    }
    return body;
}

}  // namespace quobix::web
