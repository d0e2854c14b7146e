#include "web/request.h"

#include <algorithm>
#include <memory>

#include "text/encoding.h"
#include "text/strings.h"
#include "web/cookie_store.h"
#include "web/curl_transfer.h"
#include "web/transfer_sink.h"
#include "web/wire_text.h"

namespace quobix::web {

namespace {

using detail::EasyHandle;
using detail::TransferEnd;
using detail::TransferSink;

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

bool hasHeader(const std::vector<std::string>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        const auto colon = line.find_first_of(":;");
        return colon != std::string::npos &&
               toLowerAscii(trim(std::string_view(line).substr(0, colon))) == toLowerAscii(name);
    });
}

// libcurl sends every entry of its list as given, duplicates and letter case included; its
// own Accept, Content-Type, Expect and Accept-Encoding lines are kept out so that the request
// carries the header set the engine decided on and no other.
Slist headerList(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        if (!line.empty()) {
            list = curl_slist_append(list, line.c_str());
        }
    }
    for (const char* own : {"Accept", "Content-Type"}) {
        if (!hasHeader(lines, own)) {
            list = curl_slist_append(list, (std::string(own) + ":").c_str());
        }
    }
    list = curl_slist_append(list, "Expect:");
    list = curl_slist_append(list, "Accept-Encoding:");
    return Slist(list);
}

void setLimits(CURL* handle, const RequestLimits& limits, const WebSettings& settings,
               TransferSink& sink) {
    const std::chrono::milliseconds connect =
        limits.perPhase ? 2 * *limits.perPhase : settings.connectTimeout;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    if (limits.perPhase) {
        sink.watchIdle(handle, *limits.perPhase);
    } else if (limits.total.count() <= 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimit);
        curl_easy_setopt(
            handle, CURLOPT_LOW_SPEED_TIME,
            static_cast<long>(std::max<std::int64_t>(1, settings.lowSpeedTime.count())));
    }
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodyBytes));
}

// The limit on the whole transfer: the kind's, or the caller's own when that is shorter.
std::chrono::milliseconds timeLimit(const RequestLimits& limits, const WebSettings& settings) {
    const std::chrono::milliseconds kindLimit = settings.timeLimit(limits.kind);
    if (limits.total.count() <= 0) {
        return kindLimit;
    }
    return kindLimit.count() <= 0 ? limits.total : std::min(limits.total, kindLimit);
}

// Why a transfer ended.
enum class Why {
    Answered,      // an answer came whole (an error status is an answer too)
    Unusable,      // the address could not be sent
    NoConnection,  // no connection: unknown host, refused, or the connect time-out
    ClosedEarly,   // the connection broke before the answer was whole
    Stalled,       // nothing (or next to nothing) arrived for too long
    TimeLimit,     // the whole request took longer than its limit
    TooLarge,      // the answer passed the size cap
    Stopped,       // the abort check ended the transfer
    Other,
};

Why whyEnded(CURL* handle, const TransferEnd& end, const TransferSink& sink) {
    if (sink.bodyTooLarge || end.code == CURLE_FILESIZE_EXCEEDED) {
        return Why::TooLarge;
    }
    if (end.code == CURLE_OK) {
        return Why::Answered;
    }
    if (end.overTimeLimit) {
        return Why::TimeLimit;
    }
    if (sink.idleExpired) {
        return Why::Stalled;
    }
    switch (end.code) {
        case CURLE_ABORTED_BY_CALLBACK:
            return Why::Stopped;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Why::Unusable;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Why::NoConnection;
        case CURLE_OPERATION_TIMEDOUT: {
            // A connection that was reused has no connect time of its own: an answer begun, or
            // a request sent, tells a stalled server from one never reached.
            curl_off_t connected = 0;
            curl_off_t sent = 0;
            curl_off_t received = 0;
            long status = 0;
            curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connected);
            curl_easy_getinfo(handle, CURLINFO_PRETRANSFER_TIME_T, &sent);
            curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
            curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
            const bool reached = connected > 0 || sent > 0 || received > 0 || status > 0;
            return reached ? Why::Stalled : Why::NoConnection;
        }
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return Why::ClosedEarly;
        default:
            return Why::Other;
    }
}

void setMethodAndBody(CURL* handle, const Request& request) {
    if (request.method == Method::Head) {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);  // HTTP gives HEAD no body
    } else if (request.body || request.method == Method::Post) {
        static const std::string kNoBody;
        const std::string& bytes = request.body ? *request.body : kNoBody;
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes.data());
        if (request.method != Method::Post) {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");  // a GET with a body
        }
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }
}

// The words the Run log gives for why no answer came.
Failure failureFor(Why why, CURLcode code) {
    switch (why) {
        case Why::Answered:
        case Why::Other:
            break;
        case Why::Unusable:
            return unusableAddress();
        case Why::NoConnection:
            return {FailureKind::Network, "无法连接服务器"};
        case Why::ClosedEarly:
            return {FailureKind::Network, "连接在回答完整之前断开"};
        case Why::Stalled:
            return {FailureKind::Network, "服务器长时间没有发送数据"};
        case Why::TimeLimit:
            return {FailureKind::Network, "超过请求时间上限"};
        case Why::TooLarge:
            return {FailureKind::TooLarge, "回答超过大小上限"};
        case Why::Stopped:
            return {FailureKind::Stopped, "已停止"};
    }
    return {FailureKind::Network, std::string("请求失败：") + curl_easy_strerror(code)};
}

}  // namespace

std::string_view verbOf(Method method) {
    switch (method) {
        case Method::Post:
            return "POST";
        case Method::Head:
            return "HEAD";
        case Method::Get:
            break;
    }
    return "GET";
}

std::string Response::headerLines() const {
    std::string_view lines = headers;
    if (lines.starts_with("HTTP/")) {
        const auto end = lines.find("\r\n");
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
    }
    return std::string(lines);
}

Failure unusableAddress() {
    return {FailureKind::Invalid, "地址无法请求"};
}

std::optional<Address> requestAddress(std::string_view url) {
    const std::optional<Address> parsed = Address::parse(detail::wireAddress(url), true);
    if (!parsed || parsed->hasUserInfo()) {
        return std::nullopt;
    }
    // Put together again from its parts: the host lower-cased, the port always written, no
    // fragment (it never goes on the wire).
    std::string address = parsed->scheme() + "://" + toLowerAscii(parsed->host()) + ":" +
                          std::to_string(parsed->port()) + parsed->path();
    if (const std::string query = parsed->query(); !query.empty()) {
        address += "?" + query;
    }
    return Address::parse(address);
}

Response send(const Request& request) {
    Response response;
    const Slist headers = headerList(request.headers);
    const WebSettings settings = webSettings();
    TransferSink sink;
    sink.maxBody = settings.maxBodyBytes;
    sink.maxHeader = settings.maxHeaderBytes;
    // The whole address in one piece keeps the caller's percent-escapes as written (the
    // piecewise setters would lower-case them).
    const std::unique_ptr<CURLU, void (*)(CURLU*)> url(curl_url_dup(request.address.handle()),
                                                       &curl_url_cleanup);
    // Declared after everything it points to, so that it goes first.
    const EasyHandle easy = detail::newTransferHandle();
    if (!easy || !url) {
        response.failure = failureFor(Why::Other, CURLE_FAILED_INIT);
        return response;
    }
    CURL* handle = easy.get();
    const bool useStore = request.cookies == CookiePolicy::Store;
    std::vector<Cookie> cookiesBefore;
    if (useStore) {
        // Only what this address's site may receive: the handle parses every cookie it is
        // given, and a redirect to another site starts without this one's.
        cookiesBefore = CookieStore::system().cookiesForSite(request.address.host());
        detail::loadCookies(handle, cookiesBefore);
        if (!request.extraCookies.empty()) {
            curl_easy_setopt(handle, CURLOPT_COOKIE, request.extraCookies.c_str());
        }
    }

    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                     request.redirectToHttps ? "http,https" : "http");
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROXY, request.proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Decode a compressed answer if a server sends one unasked; the request itself does not
    // ask for compression (its Accept-Encoding line is kept out).
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    setLimits(handle, request.limits, settings, sink);
    sink.attach(handle);
    if (!request.userName.empty() || !request.password.empty()) {
        // Sent only to a server that asks, and not on to another host after a redirect.
        curl_easy_setopt(handle, CURLOPT_USERNAME, request.userName.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, request.password.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    setMethodAndBody(handle, request);

    const TransferEnd end = detail::performTransfer(handle, timeLimit(request.limits, settings));
    const CURLcode code = sink.idleExpired ? CURLE_OPERATION_TIMEDOUT : end.code;
    const Why why = whyEnded(handle, end, sink);
    if (useStore && sink.sawSetCookie &&
        (code != CURLE_ABORTED_BY_CALLBACK || request.keepCookiesWhenStopped)) {
        const std::vector<Cookie> cookiesAfter = detail::handleCookies(handle);
        // Last: the store's listeners may run anything, requests of their own included.
        CookieStore::system().applyTransfer(cookiesBefore, cookiesAfter);
    }
    if (why == Why::Answered) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
        const char* contentType = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
        response.contentType = contentType != nullptr ? contentType : "";
        response.body = std::move(sink.body);
        response.headers = gbkToUtf8(sink.headerBlock);
    } else {
        response.failure = failureFor(why, code);
    }
    return response;
}

}  // namespace quobix::web
