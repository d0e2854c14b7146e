/*
 * Carries out one HTTP transfer on a libcurl handle and sorts its end into a TransferFailure.
 * runTransfer checks the verb and address, takes one copy of the settings, loads the stored
 * cookies if asked, sets the options and lets performTransfer run while the sink collects headers
 * and body. The end code and the sink's flags then become the result, and new cookies go back to
 * the store. libcurl keeps pointers to the header list, the parsed address and the body instead of
 * copying them, so these have to live until the transfer is over.
 */
#include "web/transfer.h"

#include <algorithm>
#include <memory>

#include "text/encoding.h"
#include "text/strings.h"
#include "web/cookie_store.h"
#include "web/curl_transfer.h"
#include "web/request_address.h"
#include "web/transfer_sink.h"
#include "web/web_settings.h"

namespace quobix::web::detail {

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// A verb that may stand on a request line: letters, digits and the token characters of
// HTTP, nothing else.
bool plausibleVerb(std::string_view verb) {
    static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    return !verb.empty() && std::all_of(verb.begin(), verb.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= '0' && byte <= '9') || kTokenMarks.find(c) != std::string_view::npos;
    });
}

bool hasHeader(const std::vector<std::string>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        // libcurl also takes "Name;" as a header to send with no value, so either mark ends the
        // name.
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
            // A name with a colon and nothing after it makes libcurl leave out its own line.
            // curl_slist_append copies the text, so the temporary string may go.
            list = curl_slist_append(list, (std::string(own) + ":").c_str());
        }
    }
    list = curl_slist_append(list, "Expect:");
    list = curl_slist_append(list, "Accept-Encoding:");
    return Slist(list);
}

void setLimits(CURL* handle, const TransferSpec& spec, const WebSettings& settings,
               TransferSink& sink) {
    // libcurl has one limit for resolving and connecting together, so the two phases are added: 15
    // s and 15 s give 30 s.
    const std::chrono::milliseconds connect =
        spec.phaseTimeouts ? spec.phaseTimeouts->resolve + spec.phaseTimeouts->connect
                           : settings.connectTimeout;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
    // Three cases: phase limits watch for idle time, no total limit falls back to the low-speed
    // rule, and a total limit alone sets neither, as the result of timeLimit then ends the
    // transfer.
    if (spec.phaseTimeouts) {
        sink.watchIdle(handle, std::max(spec.phaseTimeouts->send, spec.phaseTimeouts->receive));
    } else if (spec.totalTimeout.count() <= 0) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimit);
        // A time of 0 would switch the check off in libcurl, so 1 is the least.
        curl_easy_setopt(
            handle, CURLOPT_LOW_SPEED_TIME,
            static_cast<long>(std::max<std::int64_t>(1, settings.lowSpeedTime.count())));
    }
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodyBytes));
}

// The limit on the whole transfer: the kind's, or the caller's own when that is shorter.
std::chrono::milliseconds timeLimit(const TransferSpec& spec, const WebSettings& settings) {
    const std::chrono::milliseconds kindLimit = settings.timeLimit(spec.kind);
    // Zero or less means no limit on either side: the caller's 90 s against a kind's 30 s gives 30
    // s, against 0 it gives 90 s, and with no caller limit the kind's value is returned even if it
    // is 0.
    if (spec.totalTimeout.count() <= 0) {
        return kindLimit;
    }
    return kindLimit.count() <= 0 ? spec.totalTimeout : std::min(spec.totalTimeout, kindLimit);
}

TransferFailure failureOf(CURL* handle, const TransferEnd& end, const TransferSink& sink) {
    // The order matters: the flags name the cause more exactly than the code, which may only say
    // that a callback ended the transfer. A body over the limit counts as too large even with
    // CURLE_OK, while the time-limit and idle flags are asked only after success is ruled out.
    if (sink.bodyTooLarge || end.code == CURLE_FILESIZE_EXCEEDED) {
        return TransferFailure::TooLarge;
    }
    if (end.code == CURLE_OK) {
        return TransferFailure::None;
    }
    if (end.overTimeLimit) {
        return TransferFailure::TimeLimit;
    }
    if (sink.idleExpired) {
        return TransferFailure::Stalled;
    }
    switch (end.code) {
        // With the size, time and idle cases gone, an abort by callback is taken as a stop.
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferFailure::Stopped;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return TransferFailure::Unusable;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return TransferFailure::NoConnection;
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
            return reached ? TransferFailure::Stalled : TransferFailure::NoConnection;
        }
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return TransferFailure::ClosedEarly;
        default:
            return TransferFailure::Other;
    }
}

void setVerbAndBody(CURL* handle, const TransferSpec& spec) {
    // The order decides: HEAD drops any body, a body makes every other verb a POST-style transfer,
    // and POST without a body sends an empty one.
    if (spec.verb == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);  // HTTP gives HEAD no body
    } else if (spec.body || spec.verb == "POST") {
        // libcurl keeps the pointer given to CURLOPT_POSTFIELDS, so the empty body is static and
        // the one in spec has to stay unchanged until the transfer ends.
        static const std::string kNoBody;
        const std::string& bytes = spec.body ? *spec.body : kNoBody;
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes, which would otherwise end it early.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes.data());
        // For a verb such as PUT this changes only the word on the request line; the transfer
        // still works as a POST.
        if (spec.verb != "POST") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
        }
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        if (spec.verb != "GET") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
        }
    }
}

}  // namespace

std::string TransferOutcome::failureText() const {
    switch (failure) {
        case TransferFailure::None:
            return {};
        case TransferFailure::Unusable:
            return "地址无法请求";
        case TransferFailure::NoConnection:
            return "无法连接服务器";
        case TransferFailure::ClosedEarly:
            return "连接在回答完整之前断开";
        case TransferFailure::Stalled:
            return "服务器长时间没有发送数据";
        case TransferFailure::TimeLimit:
            return "超过请求时间上限";
        case TransferFailure::TooLarge:
            return "回答超过大小上限";
        case TransferFailure::Stopped:
            return "已停止";
        case TransferFailure::Other:
            break;
    }
    return std::string("请求失败：") + curl_easy_strerror(code);
}

std::string TransferOutcome::headerLines() const {
    std::string_view lines = headers;
    // Only a leading status line is cut off: a block that does not start with "HTTP/" is returned
    // whole, and a status line without a break after it gives an empty result.
    if (lines.starts_with("HTTP/")) {
        const auto end = lines.find("\r\n");
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
    }
    return std::string(lines);
}

TransferOutcome runTransfer(const TransferSpec& spec) {
    TransferOutcome outcome;
    // Both refusals below return before a handle exists, and report this code.
    outcome.code = CURLE_URL_MALFORMAT;
    if (!plausibleVerb(spec.verb)) {
        return outcome;
    }
    // The whole address in one piece keeps the caller's percent-escapes as written (the
    // piecewise setters would lower-case them).
    const ParsedUrl url = parseAddress(spec.address);
    if (!url) {
        return outcome;
    }
    const Slist headers = headerList(spec.headers);
    // One copy for the whole run, so sizes and times come from the same settings even if they
    // change meanwhile.
    const WebSettings settings = webSettings();
    TransferSink sink;
    sink.maxBody = settings.maxBodyBytes;
    sink.maxHeader = settings.maxHeaderBytes;
    // Declared after everything it points to, so that it goes first.
    const EasyHandle easy = newTransferHandle();
    if (!easy) {
        outcome.code = CURLE_FAILED_INIT;
        outcome.failure = TransferFailure::Other;
        return outcome;
    }
    CURL* handle = easy.get();
    std::vector<Cookie> cookiesBefore;
    if (spec.useCookieStore) {
        // Kept until the end, when applyTransfer is given it next to the cookies the handle then
        // holds.
        cookiesBefore = CookieStore::system().cookies();
        loadCookies(handle, cookiesBefore);
        if (!spec.storeExtraCookies.empty()) {
            curl_easy_setopt(handle, CURLOPT_COOKIE, spec.storeExtraCookies.c_str());
        }
    }

    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, spec.redirectProtocols);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, spec.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
    // Set even when empty, which stops libcurl from taking a proxy from the environment.
    curl_easy_setopt(handle, CURLOPT_PROXY, spec.proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Decode a compressed answer if a server sends one unasked; the request itself does not
    // ask for compression (its Accept-Encoding line is kept out).
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    setLimits(handle, spec, settings, sink);
    sink.attach(handle);
    if (!spec.userName.empty() || !spec.password.empty()) {
        // Sent only to a server that asks, and not on to another host after a redirect.
        curl_easy_setopt(handle, CURLOPT_USERNAME, spec.userName.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, spec.password.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
    setVerbAndBody(handle, spec);

    const TransferEnd end = performTransfer(handle, timeLimit(spec, settings));
    // An expired idle watch is reported as a time-out whatever code libcurl gave, so such a
    // transfer is not counted as stopped in the cookie test below.
    outcome.code = sink.idleExpired ? CURLE_OPERATION_TIMEDOUT : end.code;
    outcome.failure = failureOf(handle, end, sink);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    const char* contentType = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    // The pointer belongs to the handle and is null when the answer named no type, so the text is
    // copied.
    outcome.contentType = contentType != nullptr ? contentType : "";

    // A failed transfer may store cookies too; only a stopped one needs storeCookiesWhenStopped.
    if (spec.useCookieStore && sink.sawSetCookie &&
        (outcome.code != CURLE_ABORTED_BY_CALLBACK || spec.storeCookiesWhenStopped)) {
        const std::vector<Cookie> cookiesAfter = handleCookies(handle);
        // Last: the store's listeners may run anything, requests of their own included.
        CookieStore::system().applyTransfer(cookiesBefore, cookiesAfter);
    }
    if (outcome.ok()) {
        // A partial body is withheld, but the headers received so far are given out even on
        // failure.
        outcome.body = std::move(sink.body);
    }
    outcome.headers = gbkToUtf8(sink.headerBlock);
    return outcome;
}

}  // namespace quobix::web::detail
