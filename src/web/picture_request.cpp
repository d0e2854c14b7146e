#include "web/picture_request.h"

#include "web/cookie_merge.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

// The agent the picture request names.
constexpr std::string_view kPictureAgent =
    "Mozilla/4.0 (compatible; Win32; WinHttp.WinHttpRequest.5)";

}  // namespace

std::string fetch(PictureRequest& request) {
    using detail::safeHeaderLine;
    std::optional<Address> address = requestAddress(request.url);
    if (!address) {
        request.failure = unusableAddress();
        return {};
    }
    Request sent{.address = std::move(*address), .method = request.method};
    sent.headers = {
        safeHeaderLine("User-Agent: " + std::string(kPictureAgent)),
        safeHeaderLine("Referer: " + (request.referrer.empty() ? request.url : request.referrer)),
        safeHeaderLine("Accept: " + std::string(kPictureAccept)),
        safeHeaderLine("Accept-Language: zh-cn"),
        safeHeaderLine("Content-Type: application/x-www-form-urlencoded"),
    };
    for (const std::string& line : request.extraHeaders) {
        sent.headers.push_back(safeHeaderLine(line));
    }
    if (!request.cookieText.empty()) {
        sent.headers.push_back(safeHeaderLine("Cookie: " + request.cookieText));
    }
    if (!request.formText.empty()) {
        sent.body = detail::wireBytes(request.formText);
    }
    sent.proxy = request.proxy;
    sent.limits.perPhase = request.phaseLimit;
    sent.limits.kind = request.kind;

    Response response = send(sent);
    request.failure = response.failure;
    if (!response.ok()) {
        return {};
    }
    request.status = response.status;
    request.responseHeaders = response.headerLines();
    if (request.newCookies) {
        appendSetCookies(*request.newCookies, response.headerLines());
    }
    return std::move(response.body);
}

}  // namespace quobix::web
