/*
 * Turns a SecondTryRequest into one call of send and writes the outcome back into the same object.
 * The address is checked and the pacer's turn awaited first, so both early returns leave
 * everything but failure as it was. After that the header text is completed and split into single
 * lines for the transfer, and the answer's headers, cookies and status are stored or reset.
 */
#include "web/second_try_request.h"

#include <vector>

#include "text/strings.h"
#include "web/cookie_merge.h"
#include "web/request_defaults.h"
#include "web/request_pacer.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

// Every non-empty line set on the request as its trimmed name and trimmed value.
std::vector<std::string> headerFields(std::string_view headers) {
    std::vector<std::string> fields;
    for (const std::string& line : split(headers, "\r\n")) {
        const auto colon = line.find(':');
        // A line without a colon, or with nothing on either side of it, is left out of the request
        // but stays in the text of extraHeaders.
        if (colon == std::string::npos) {
            continue;
        }
        const std::string name = trim(std::string_view(line).substr(0, colon));
        const std::string value = trim(std::string_view(line).substr(colon + 1));
        if (!name.empty() && !value.empty()) {
            fields.push_back(detail::safeHeaderLine(name + ": " + value));
        }
    }
    return fields;
}

}  // namespace

std::string fetch(SecondTryRequest& request) {
    std::optional<Address> address = requestAddress(request.url);
    if (!address) {
        request.failure = unusableAddress();
        return {};
    }
    if (!awaitRequestTurn(*address, request.kind)) {
        request.failure = turnStopped();
        return {};
    }
    Request sent{.address = std::move(*address), .method = request.method};
    const std::string cookieText = request.cookieText.value_or("");
    request.extraHeaders = detail::withDefaultHeaders(std::move(request.extraHeaders), request.url,
                                                      cookieText, detail::AgentLine::Added);
    sent.headers = headerFields(request.extraHeaders);
    // Raw bytes win over the form text; with neither, no body is set.
    if (!request.bodyBytes.empty()) {
        sent.body = request.bodyBytes;
    } else if (!request.formText.empty()) {
        sent.body = detail::wireBytes(request.formText);
    }
    sent.proxy = request.proxy;
    sent.followRedirects = !request.noRedirect;
    if (request.phaseLimit) {
        sent.limits.perPhase = *request.phaseLimit;
    }
    sent.limits.kind = request.kind;

    Response response = send(sent);
    request.failure = response.failure;
    std::string body;
    if (response.ok()) {
        body = std::move(response.body);
        request.responseHeaders = normalizeSetCookie(response.headerLines());
        // Reads the normalised lines, so the line above has to come first.
        request.newCookies = newCookiesFrom(request.responseHeaders);
        request.status = static_cast<int>(response.status);
    } else {
        request.responseHeaders.clear();
        request.newCookies.clear();
        request.status = 0;
    }
    // Merged whether or not the caller passed cookies: the text then only loses its spaces.
    std::string merged = cookieText;
    cookieMerge(merged, request.newCookies);
    // A cookieText without a value stays so even when the answer set cookies; the caller then
    // reads them from newCookies.
    if (request.cookieText) {
        request.cookieText = std::move(merged);
    }
    return body;
}

}  // namespace quobix::web
