#include "web/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "text/encoding.h"
#include "text/strings.h"
#include "text/text_between.h"
#include "web/cookie_merge.h"
#include "web/cookie_store.h"
#include "web/curl_transfer.h"
#include "web/url_parts.h"
#include "web/web_settings.h"

namespace quobix::web {

namespace {

constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct Transfer {
    std::string body;
    std::string headerBlock;  // the latest response's raw header lines
    std::size_t maxBody = 0;
    std::size_t maxHeader = 0;
    bool bodyTooLarge = false;
    bool sawSetCookie = false;  // in any answer of the redirect chain
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer.body.size() + bytes > transfer.maxBody) {
        transfer.bodyTooLarge = true;
        return 0;  // ends the transfer
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        transfer.headerBlock.clear();  // only the final answer's headers are kept
    }
    if (findIgnoreCase(line, "set-cookie") != std::string_view::npos) {
        transfer.sawSetCookie = true;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (transfer.headerBlock.size() + line.size() + 2 <= transfer.maxHeader) {
        transfer.headerBlock.append(line);
        transfer.headerBlock.append("\r\n");
    }
    return bytes;
}

// A host the engine is willing to hand to the resolver: anything else (spaces, user
// information, a second scheme) is an address that cannot be opened.
bool plausibleHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char c : host) {
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                             c == '.' || c == '-' || c == '_' || byte >= 0x80;
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Text leaves the program in the marketplace's code page. A text GBK cannot hold keeps its
// UTF-8 bytes rather than turning characters into "?".
std::string wireBytes(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    std::string gbk = utf8ToGbk(text);
    return gbkToUtf8(gbk) == text ? gbk : std::string(text);
}

// The path (with its query) as a request target: bytes that may not stand on a request line
// (spaces, control characters, non-ASCII) are percent-encoded; everything else is sent as given.
std::string requestTarget(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (const char c : wireBytes(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0x0F];
        } else {
            target += c;
        }
    }
    return target;
}

std::string userAgentOf(std::string_view extraHeaders) {
    const auto at = extraHeaders.find("User-Agent:");
    if (at == std::string_view::npos) {
        return std::string(kDefaultAgent);
    }
    const std::string_view rest = extraHeaders.substr(at + std::string_view("User-Agent:").size());
    return trim(rest.substr(0, rest.find("\r\n")));
}

// The product's default request headers, each added only when the caller's text lacks it
// (names compared with case, so "content-type:" does not stop "Content-Type:").
std::string withDefaultHeaders(std::string headers, const WebRequest& request) {
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (headers.find("Accept:") == std::string::npos) {
        headers += "\r\nAccept: */*";
    }
    if (headers.find("Referer:") == std::string::npos) {
        headers += "\r\nReferer: " + request.url;
    }
    if (headers.find("Accept-Language:") == std::string::npos) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (headers.find("Content-Type:") == std::string::npos) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (request.cookieText && !request.cookieText->empty()) {
        headers += "\r\nCookie: " + *request.cookieText;
    }
    return headers;
}

// libcurl sends every entry of its list as given, duplicates and letter case included; its
// own User-Agent, Accept, Expect and Accept-Encoding lines are kept out so that the request
// carries the product's header set and no other.
Slist headerList(std::string_view headers, std::string_view agent) {
    curl_slist* list = nullptr;
    if (headers.find("User-Agent:") == std::string_view::npos) {
        list = curl_slist_append(list, ("User-Agent: " + std::string(agent)).c_str());
    }
    for (std::string line : split(headers, "\r\n")) {
        // A stray line break inside a line would smuggle in a header of its own.
        for (char& c : line) {
            if (c == '\r' || c == '\n' || c == '\0') {
                c = ' ';
            }
        }
        if (!line.empty()) {
            list = curl_slist_append(list, wireBytes(line).c_str());
        }
    }
    list = curl_slist_append(list, "Expect:");
    list = curl_slist_append(list, "Accept-Encoding:");
    return Slist(list);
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
std::string performRequest(WebRequest& request, std::string* contentType) {
    detail::ensureCurlGlobalInit();

    // Method: anything but 1 (POST) and 2 (HEAD) is GET.
    const int method = (request.method == 1 || request.method == 2) ? request.method : 0;
    const bool secure = toLowerAscii(std::string_view(request.url).substr(0, 5)) == "https";
    const std::string agent = userAgentOf(request.extraHeaders);

    const std::string host = hostOf(request.url);
    int port = portOf(request.url);
    if (port == 0) {
        port = secure ? 443 : 80;
    }
    if (!plausibleHost(host) || port > 65535) {
        return {};  // nothing was opened, nothing changes
    }
    // Handing libcurl the whole address keeps the caller's percent-escapes as written (the
    // piecewise setters would lower-case them).
    const std::string address = std::string(secure ? "https://" : "http://") + host + ":" +
                                std::to_string(port) + requestTarget(pathOf(request.url));
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
        return {};
    }

    request.extraHeaders = withDefaultHeaders(std::move(request.extraHeaders), request);
    if (method != 0 && request.bodyBytes.empty()) {
        request.bodyBytes = wireBytes(request.formText);
    }

    const WebSettings settings = webSettings();
    const bool useStore = !request.cookieText.has_value();
    Transfer transfer;
    transfer.maxBody = settings.maxBodyBytes;
    transfer.maxHeader = settings.maxHeaderBytes;
    const Slist headers = headerList(request.extraHeaders, agent);
    // Declared after everything it points to, so that it goes first.
    const detail::EasyHandle easy = detail::newTransferHandle();
    if (!easy) {
        return {};
    }
    CURL* handle = easy.get();
    std::vector<Cookie> cookiesBefore;
    if (useStore) {
        cookiesBefore = CookieStore::system().cookies();
        detail::loadCookies(handle, cookiesBefore);
    }

    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.noRedirect ? 0L : 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
    // An empty proxy means a direct connection, whatever the environment says.
    curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Decode a compressed answer if a server sends one unasked; the request itself does not
    // ask for compression (its Accept-Encoding line is suppressed above).
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimit);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max<std::int64_t>(1, settings.lowSpeedTime.count())));
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    switch (method) {
        case 1:
            curl_easy_setopt(handle, CURLOPT_POST, 1L);
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(request.bodyBytes.size()));
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.bodyBytes.data());
            break;
        case 2:
            // HTTP gives a HEAD request no body, and libcurl sends none.
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
            break;
        default:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
    }

    const CURLcode result = detail::performTransfer(handle);

    if (contentType != nullptr) {
        const char* type = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &type);
        *contentType = type != nullptr ? type : "";
    }
    std::vector<Cookie> cookiesAfter;
    if (useStore && transfer.sawSetCookie) {
        cookiesAfter = detail::handleCookies(handle);
    }
    // Last: the store's listeners may run anything, requests of their own included.
    if (useStore && transfer.sawSetCookie) {
        CookieStore::system().applyTransfer(cookiesBefore, cookiesAfter);
    }

    if (result == CURLE_OK) {
        request.responseHeaders = normalizeSetCookie(gbkToUtf8(transfer.headerBlock));
        request.newCookies = newCookiesFrom(request.responseHeaders);
    } else {
        // A failed send or read leaves what arrived; a stopped or oversized transfer leaves
        // nothing, so that no caller mistakes half a page for a page.
        if (result == CURLE_ABORTED_BY_CALLBACK || result == CURLE_FILESIZE_EXCEEDED ||
            transfer.bodyTooLarge) {
            transfer.body.clear();
        }
        request.responseHeaders.clear();
        request.newCookies.clear();
    }
    if (request.cookieText) {
        cookieMerge(*request.cookieText, request.newCookies);
    }
    return std::move(transfer.body);
}

}  // namespace

std::string webRequest(WebRequest& request) {
    return performRequest(request, nullptr);
}

std::string fetchPageText(std::string_view url) {
    WebRequest request;
    request.url = std::string(url);
    std::string contentType;
    const std::string body = performRequest(request, &contentType);
    return pageText(body, contentTypeCharset(contentType));
}

}  // namespace quobix::web
