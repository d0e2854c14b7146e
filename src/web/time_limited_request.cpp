/*
 * Runs one plain-HTTP request under a limit on its whole duration. fetch rejects what it cannot
 * send, waits for the pacer's turn, then decides between the shared cookie store and the caller's
 * explicit cookies, because that choice settles both the cookie policy and whether headerLines
 * writes a Cookie line. Results other than failure are written only after a complete answer, and
 * newCookies and responseHeaders only if the caller gave them a value beforehand.
 */
#include "web/time_limited_request.h"

#include <vector>

#include "text/strings.h"
#include "web/cookie_merge.h"
#include "web/picture_request.h"
#include "web/request_pacer.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

constexpr std::string_view kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// Plain HTTP only, also without a scheme.
std::optional<Address> plainHttpAddress(std::string_view url) {
    std::optional<Address> address = requestAddress(url);
    if (!address || address->scheme() != "http") {
        return std::nullopt;
    }
    return address;
}

std::vector<std::string> headerLines(const TimeLimitedRequest& request, bool cookieLine) {
    std::string text = request.extraHeaders;
    const auto lacks = [&](std::string_view name) {
        // Letter case is ignored, and text is captured by reference, so lines added below count as
        // well.
        return findIgnoreCase(text, name) == std::string::npos;
    };
    if (lacks("Accept: ")) {
        // No break goes in front, so the caller's last line has to end in "\r\n" or this one would
        // run on from it.
        text += "Accept: " + std::string(kPictureAccept) + "\r\n";
    }
    if (lacks("Referer: ")) {
        text += "Referer: " + request.url + "\r\n";
    }
    if (lacks("Accept-Language: ")) {
        text += "Accept-Language: zh-cn\r\n";
    }
    if (request.method == Method::Post && !request.formText.empty()) {
        if (lacks("Content-Type: ")) {
            text += "Content-Type: application/x-www-form-urlencoded\r\n";
        }
        // Counted on the same converted bytes that fetch sends as the body, since the length of
        // formText itself may differ from theirs.
        text += "Content-Length: " + std::to_string(detail::wireBytes(request.formText).size()) +
                "\r\n";
    }

    std::vector<std::string> lines;
    if (lacks("User-Agent:")) {
        lines.push_back("User-Agent: " + std::string(kAgent));
    }
    for (const std::string& line : split(text, "\r\n")) {
        if (!line.empty()) {
            lines.push_back(detail::safeHeaderLine(line));
        }
    }
    if (cookieLine) {
        lines.push_back(detail::safeHeaderLine("Cookie: " + request.cookieText));
    }
    return lines;
}

}  // namespace

std::string fetch(TimeLimitedRequest& request) {
    std::optional<Address> address = plainHttpAddress(request.url);
    if (request.method == Method::Head || !address) {
        request.failure = unusableAddress();
        return {};
    }
    if (!awaitRequestTurn(*address, request.kind)) {
        request.failure = turnStopped();
        return {};
    }
    Request sent{.address = std::move(*address), .method = request.method};
    if (request.method == Method::Post) {
        sent.body = detail::wireBytes(request.formText);
    }
    // The shared store takes part unless explicit cookies ask to leave it out.
    const bool explicitCookies = !trim(request.cookieText).empty();
    // Without explicit cookies the store is always used; with them, storeCookies decides. Explicit
    // cookies next to the store travel as extraCookies, otherwise as a header line, so they are
    // not passed on twice.
    const bool useStore = !explicitCookies || request.storeCookies;
    sent.cookies = useStore ? CookiePolicy::Store : CookiePolicy::Explicit;
    if (explicitCookies && useStore) {
        sent.extraCookies = detail::safeHeaderLine(request.cookieText);
    }
    // A stopped request's answer is nobody's news, its cookies included.
    sent.keepCookiesWhenStopped = false;
    sent.headers = headerLines(request, explicitCookies && !useStore);
    sent.proxy = replaceAll(request.proxy, " ", "");
    sent.userName = request.userName;
    sent.password = request.password;
    // Only plain HTTP, also after a redirect.
    sent.redirectToHttps = false;
    sent.limits.total = request.timeLimit;
    sent.limits.kind = request.kind;

    Response response = send(sent);
    request.failure = response.failure;
    // Only a whole answer counts: a refused connection, a broken read, a transfer ended by a
    // limit or stopped give nothing.
    if (!response.ok()) {
        return {};
    }
    // An optional holding even an empty string asks for the cookies; one without a value is left
    // alone.
    if (request.newCookies) {
        std::string cookies;
        appendSetCookies(cookies, response.headerLines());
        request.newCookies = std::move(cookies);
    }
    if (request.responseHeaders) {
        request.responseHeaders = std::move(response.headers);
    }
    return std::move(response.body);
}

}  // namespace quobix::web
