#include "web/page_request.h"

#include <vector>

#include "text/encoding.h"
#include "text/strings.h"
#include "web/cookie_merge.h"
#include "web/request_defaults.h"
#include "web/request_pacer.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

// The caller's lines as written, after a User-Agent line of the product's when the caller
// names no agent (the name compared with case, like the other default lines).
std::vector<std::string> headerLines(std::string_view headers) {
    std::vector<std::string> lines;
    if (headers.find("User-Agent:") == std::string_view::npos) {
        lines.push_back("User-Agent: " + std::string(detail::kDefaultAgent));
    }
    for (const std::string& line : split(headers, "\r\n")) {
        if (!line.empty()) {
            lines.push_back(detail::safeHeaderLine(line));
        }
    }
    return lines;
}

std::string contentTypeCharset(std::string_view contentType) {
    const auto at = findIgnoreCase(contentType, "charset=");
    if (at == std::string_view::npos) {
        return {};
    }
    std::string_view value = contentType.substr(at + std::string_view("charset=").size());
    value = value.substr(0, value.find_first_of("; \t"));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

// The request itself; `contentType` (when given) receives the final answer's Content-Type.
std::string performRequest(PageRequest& request, std::string* contentType) {
    std::optional<Address> address = requestAddress(request.url);
    if (!address) {
        request.failure = unusableAddress();
        return {};  // nothing was opened, nothing else changes
    }
    if (!awaitRequestTurn(*address, request.kind)) {
        request.failure = turnStopped();
        return {};  // stopped before anything was sent
    }
    Request sent{.address = std::move(*address), .method = request.method};
    request.extraHeaders =
        detail::withDefaultHeaders(std::move(request.extraHeaders), request.url,
                                   request.cookieText.value_or(""), detail::AgentLine::Omitted);
    sent.headers = headerLines(request.extraHeaders);
    if (request.method != Method::Get) {
        if (request.bodyBytes.empty()) {
            request.bodyBytes = detail::wireBytes(request.formText);
        }
        sent.body = request.bodyBytes;
    }
    sent.proxy = request.proxy;
    sent.followRedirects = !request.noRedirect;
    // Explicit cookies bypass the shared store; otherwise it works as a browser's does,
    // keeping what the answers set even when the run stops the transfer afterwards.
    sent.cookies = request.cookieText ? CookiePolicy::Explicit : CookiePolicy::Store;
    sent.keepCookiesWhenStopped = true;
    sent.limits.kind = request.kind;

    Response response = send(sent);
    if (contentType != nullptr) {
        *contentType = response.contentType;
    }
    request.failure = response.failure;
    if (response.ok()) {
        request.responseHeaders = normalizeSetCookie(response.headers);
        request.newCookies = newCookiesFrom(request.responseHeaders);
    } else {
        request.responseHeaders.clear();
        request.newCookies.clear();
    }
    if (request.cookieText) {
        cookieMerge(*request.cookieText, request.newCookies);
    }
    return std::move(response.body);
}

struct PlainAnswer {
    std::string body;
    std::string charset;  // the answer's declared charset
    std::optional<Failure> failure;
    int status = 0;
};

// The page request with the address alone.
PlainAnswer fetchPlain(std::string_view url) {
    PageRequest request;
    request.url = std::string(url);
    std::string contentType;
    PlainAnswer answer;
    answer.body = performRequest(request, &contentType);
    answer.charset = contentTypeCharset(contentType);
    answer.failure = std::move(request.failure);
    answer.status = statusOf(request.responseHeaders);
    return answer;
}

}  // namespace

int statusOf(std::string_view headers) {
    const std::size_t space = headers.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    int status = 0;
    for (std::size_t at = space + 1; at < headers.size() && at < space + 4; ++at) {
        if (headers[at] < '0' || headers[at] > '9') {
            return 0;
        }
        status = status * 10 + (headers[at] - '0');
    }
    return status;
}

std::string fetch(PageRequest& request) {
    return performRequest(request, nullptr);
}

FetchedPage fetchPage(std::string_view url) {
    PlainAnswer answer = fetchPlain(url);
    return {pageText(answer.body, answer.charset), std::move(answer.failure), answer.status};
}

std::string fetchPageText(std::string_view url) {
    return fetchPage(url).text;
}

std::string pageTextOfAnswer(std::string_view body, std::string_view headerLines) {
    constexpr std::string_view kContentType = "Content-Type:";
    for (const std::string& line : split(headerLines, "\r\n")) {
        if (findIgnoreCase(line, kContentType) == 0) {
            return pageText(body,
                            contentTypeCharset(std::string_view(line).substr(kContentType.size())));
        }
    }
    return pageText(body);
}

std::string fetchTextToFirstZero(std::string_view url) {
    return fetchPageToFirstZero(url).text;
}

FetchedPage fetchPageToFirstZero(std::string_view url) {
    PlainAnswer answer = fetchPlain(url);
    return {
        pageText(std::string_view(answer.body).substr(0, answer.body.find('\0')), answer.charset),
        std::move(answer.failure), answer.status};
}

}  // namespace quobix::web
