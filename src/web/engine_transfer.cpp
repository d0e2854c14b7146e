/*
 * Turns an engine's decisions about a request into one libcurl transfer and collects the answer.
 * engineAddress, safeHeaderLine and wireBytes first make the texts fit for the wire. runTransfer
 * then sets up a handle, points libcurl's callbacks at a Sink on its own stack, runs the transfer
 * and moves what the Sink gathered into the outcome. With the cookie store in use, cookies go from
 * the store into the handle before the transfer and changes go back after it. headerLinesOf and
 * appendSetCookies take a received header block apart afterwards.
 */
#include "web/engine_transfer.h"

#include <algorithm>
#include <memory>

#include "text/encoding.h"
#include "text/strings.h"
#include "web/cookie_store.h"
#include "web/curl_transfer.h"
#include "web/url_parts.h"
#include "web/web_settings.h"

namespace quobix::web::detail {

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What the callbacks gather during one transfer. They run on the thread that drives the transfer,
// so no lock is needed. runTransfer declares it before the easy handle, so it is destroyed after
// the handle that points to it.
struct Sink {
    std::string body;
    std::string headerBlock;
    std::size_t maxBody = 0;
    std::size_t maxHeader = 0;
    bool bodyTooLarge = false;
    bool sawSetCookie = false;
    // The idle time-out of the system HTTP objects: no byte moved for this long once
    // connected. libcurl's own low-speed check averages over several seconds, too coarse for
    // a limit of a second or two.
    CURL* handle = nullptr;
    std::chrono::steady_clock::duration idleLimit{0};
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    bool idleExpired = false;
};

// Installed only when the spec has an idle limit. A non-zero return makes libcurl end with
// CURLE_ABORTED_BY_CALLBACK, the same code as a stop by the abort check; idleExpired is what tells
// the two apart in runTransfer.
int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& sink = *static_cast<Sink*>(user);
    const auto now = std::chrono::steady_clock::now();
    curl_off_t connectTime = 0;
    curl_easy_getinfo(sink.handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    // The counters are compared for any difference, not for growth, so one that starts again from
    // zero also counts as activity.
    if (connectTime == 0 || downloaded != sink.lastDown || uploaded != sink.lastUp) {
        sink.lastActivity = now;  // still connecting (its own limit applies), or bytes moved
        sink.lastDown = downloaded;
        sink.lastUp = uploaded;
        return 0;
    }
    if (now - sink.lastActivity >= sink.idleLimit) {
        sink.idleExpired = true;
        return 1;  // ends the transfer
    }
    return 0;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    // Checked before appending, so body never exceeds maxBody: with 900 bytes held and a cap of
    // 1000, a chunk of 200 is refused whole and the 900 stay. Returning fewer bytes than were
    // offered is libcurl's signal to stop, and bodyTooLarge records the reason.
    if (sink.body.size() + bytes > sink.maxBody) {
        sink.bodyTooLarge = true;
        return 0;  // ends the transfer
    }
    sink.body.append(data, bytes);
    return bytes;
}

// libcurl calls this once for each complete header line, including the status line and the empty
// line that closes the block.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        sink.headerBlock.clear();  // only the final answer's headers are kept
    }
    // The flag survives the clearing above, since a cookie set by a redirect has to reach the
    // store as well.
    if (findIgnoreCase(line, "set-cookie") != std::string_view::npos) {
        sink.sawSetCookie = true;
    }
    // Line ends are stripped and written anew, so a line that ended in a bare LF is stored with CR
    // LF too, and the closing empty line becomes just CR LF.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    // The 2 stands for the CR LF. A line that does not fit is left out whole while the transfer
    // goes on, and a later, shorter line may still fit.
    if (sink.headerBlock.size() + line.size() + 2 <= sink.maxHeader) {
        sink.headerBlock.append(line);
        sink.headerBlock.append("\r\n");
    }
    return bytes;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool hasHeader(const std::vector<std::string>& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        // In a libcurl header list a name followed by a semicolon means a header sent with an
        // empty value, so "Accept;" counts as having the header just as "Accept: x" does.
        const auto colon = line.find_first_of(":;");
        return colon != std::string::npos &&
               toLowerAscii(trim(std::string_view(line).substr(0, colon))) == toLowerAscii(name);
    });
}

}  // namespace

// Converts to GBK and back and compares: if the round trip does not return the same text, a
// character was lost and the UTF-8 bytes go out instead. ASCII is the same in both encodings and
// skips the conversion.
std::string wireBytes(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    std::string gbk = utf8ToGbk(text);
    return gbkToUtf8(gbk) == text ? gbk : std::string(text);
}

std::string safeHeaderLine(std::string_view line) {
    std::string safe(line);
    for (char& c : safe) {
        // Each such byte is replaced, not removed, so the words on either side stay apart.
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return wireBytes(safe);
}

std::string requestTarget(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (const char c : wireBytes(path)) {
        const auto byte = static_cast<unsigned char>(c);
        // Works on the bytes after conversion. A space (0x20) becomes %20, and a byte 0xD6 becomes
        // %D6, its high half giving D and its low half 6. The percent sign itself passes, so
        // escapes already in the path are not escaped twice.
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

// Upper-case letters are refused, so the name must arrive in lower case. Marks such as "/", "@"
// and ":" are refused too, which keeps the host from changing how engineAddress's result is split.
// Bytes from 0x80 up let names in other scripts through.
bool plausibleHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '.' ||
               c == '-' || c == '_' || byte >= 0x80;
    });
}

std::string engineAddress(std::string_view url) {
    const bool secure = toLowerAscii(url.substr(0, 5)) == "https";
    const std::string host = hostOf(url);
    int port = portOf(url);
    // A port of 0 stands for none given and becomes the scheme's default, so the finished address
    // carries its port explicitly.
    if (port == 0) {
        port = secure ? 443 : 80;
    }
    if (!plausibleHost(host) || port < 1 || port > 65535) {
        return {};
    }
    return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) +
           requestTarget(pathOf(url));
}

// libcurl writes a custom verb into the request line as it is, so a space or line break in it
// would alter the request.
bool plausibleVerb(std::string_view verb) {
    static constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
    return !verb.empty() && std::all_of(verb.begin(), verb.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
               (byte >= '0' && byte <= '9') || kTokenMarks.find(c) != std::string_view::npos;
    });
}

TransferOutcome runTransfer(const TransferSpec& spec) {
    ensureCurlGlobalInit();
    TransferOutcome outcome;
    // Set ahead of the checks, so that a refused verb and an unusable address both return this
    // code before anything is sent.
    outcome.code = CURLE_URL_MALFORMAT;
    if (!plausibleVerb(spec.verb)) {
        return outcome;
    }
    // The whole address in one piece keeps the caller's percent-escapes as written.
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || spec.address.empty() ||
        curl_url_set(url.get(), CURLUPART_URL, spec.address.c_str(), CURLU_PATH_AS_IS) !=
            CURLUE_OK) {
        return outcome;
    }

    curl_slist* list = nullptr;
    for (const std::string& line : spec.headers) {
        if (!line.empty()) {
            list = curl_slist_append(list, line.c_str());
        }
    }
    // libcurl's own lines would change the header set the engine decided on.
    for (const char* own : {"Accept", "Content-Type"}) {
        if (!hasHeader(spec.headers, own)) {
            // A name with nothing after the colon tells libcurl to leave out its own line. Without
            // this a POST would gain a form Content-Type that the engine never chose.
            list = curl_slist_append(list, (std::string(own) + ":").c_str());
        }
    }
    // Otherwise libcurl may announce a large body with "Expect: 100-continue" and wait for the
    // server before sending it.
    list = curl_slist_append(list, "Expect:");
    list = curl_slist_append(list, "Accept-Encoding:");
    const Slist headers(list);

    const WebSettings settings = webSettings();
    Sink sink;
    sink.maxBody = settings.maxBodyBytes;
    sink.maxHeader = settings.maxHeaderBytes;
    const EasyHandle easy = newTransferHandle();
    if (!easy) {
        outcome.code = CURLE_OUT_OF_MEMORY;
        return outcome;
    }
    CURL* handle = easy.get();
    std::vector<Cookie> cookiesBefore;
    if (spec.useCookieStore) {
        // Kept until after the transfer: applyTransfer needs the jar from before as well as the
        // one from after.
        cookiesBefore = CookieStore::system().cookies();
        loadCookies(handle, cookiesBefore);
        if (!spec.storeExtraCookies.empty()) {
            // These cookies go out on the Cookie line without entering the handle's jar, so
            // handleCookies does not bring them back into the store.
            curl_easy_setopt(handle, CURLOPT_COOKIE, spec.storeExtraCookies.c_str());
        }
    }

    // libcurl keeps only the pointer, here and for the header list below. Both owners are declared
    // before the easy handle and so outlive it.
    curl_easy_setopt(handle, CURLOPT_CURLU, url.get());
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, spec.redirectProtocols);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Keeps libcurl from using signals for time-outs, which are process-wide and do not suit
    // transfers on several threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, spec.followRedirects ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, settings.maxRedirects);
    curl_easy_setopt(handle, CURLOPT_PROXY, spec.proxy.c_str());
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    const auto connectTimeout = spec.connectTimeout.value_or(settings.connectTimeout);
    // At least 1 ms, because libcurl reads 0 as its own default connect limit, not as no time at
    // all.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<std::int64_t>(1, connectTimeout.count())));
    // Three cases: an idle limit in the spec uses onProgress, no limit falls back to the
    // program-wide low-speed check, and noIdleTimeout alone installs neither.
    if (spec.idleTimeout) {
        sink.handle = handle;
        sink.idleLimit = *spec.idleTimeout;
        sink.lastActivity = std::chrono::steady_clock::now();
        // Progress reports are off by default; without this line onProgress would not be called.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &sink);
    } else if (!spec.noIdleTimeout) {
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedLimit);
        curl_easy_setopt(
            handle, CURLOPT_LOW_SPEED_TIME,
            static_cast<long>(std::max<std::int64_t>(1, settings.lowSpeedTime.count())));
    }
    if (spec.totalTimeout.count() > 0) {
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(spec.totalTimeout.count()));
    }
    // Ends the transfer with CURLE_FILESIZE_EXCEEDED when the server announces too long a body.
    // onBody's own count covers answers that announce no length.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(settings.maxBodyBytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &sink);
    if (!spec.userName.empty() || !spec.password.empty()) {
        // Sent only to a server that asks, and not on to another host after a redirect.
        curl_easy_setopt(handle, CURLOPT_USERNAME, spec.userName.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, spec.password.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }

    // Comes before the body case, so a body given with HEAD is not sent.
    if (spec.verb == "HEAD") {
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);  // HTTP gives HEAD no body
    } else if (spec.body || spec.verb == "POST") {
        static const std::string kNoBody;
        const std::string& bytes = spec.body ? *spec.body : kNoBody;
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        // An explicit size lets the body hold NUL bytes. libcurl does not copy POSTFIELDS, so the
        // bytes must stay put until the transfer ends; they belong to the caller's spec or to the
        // static kNoBody.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bytes.data());
        // A custom verb is repeated after redirects, whereas libcurl turns a plain POST into GET
        // on a 301, 302 or 303, so POST itself is not set this way.
        if (spec.verb != "POST") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
        }
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
        if (spec.verb != "GET") {
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, spec.verb.c_str());
        }
    }

    outcome.code = performTransfer(handle);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);

    // An answer cut short by an abandoned or stopped request is nobody's news any more.
    if (spec.useCookieStore && sink.sawSetCookie &&
        (outcome.code != CURLE_ABORTED_BY_CALLBACK || sink.idleExpired)) {
        // An idle expiry ends with the abort code too, but its cookies are kept, hence the
        // idleExpired test in the condition.
        const std::vector<Cookie> cookiesAfter = handleCookies(handle);
        CookieStore::system().applyTransfer(cookiesBefore, cookiesAfter);
    }
    outcome.body = std::move(sink.body);
    outcome.headerBlock = std::move(sink.headerBlock);
    outcome.bodyTooLarge = sink.bodyTooLarge;
    // onProgress can end a transfer only as an abort; the code is changed here so that callers see
    // a time-out and not a stopped run.
    if (sink.idleExpired) {
        outcome.code = CURLE_OPERATION_TIMEDOUT;
    }
    return outcome;
}

void applyPhaseTimeouts(TransferSpec& spec, const std::optional<PhaseTimeouts>& timeouts) {
    if (!timeouts) {
        return;
    }
    // libcurl's connect limit includes name resolution, so the two phases are added: 5 s and 10 s
    // give 15 s. There is one idle limit for both directions, so the longer counts: send 30 s and
    // receive 60 s give 60 s.
    spec.connectTimeout = timeouts->resolve + timeouts->connect;
    const auto idle = std::max(timeouts->send, timeouts->receive);
    spec.idleTimeout = idle;
}

std::string headerLinesOf(std::string_view headerBlock) {
    if (headerBlock.starts_with("HTTP/")) {
        const auto end = headerBlock.find("\r\n");
        // The 2 skips the CR LF after the status line. A status line with no line end has no
        // headers after it and gives an empty result.
        headerBlock =
            end == std::string_view::npos ? std::string_view() : headerBlock.substr(end + 2);
    }
    return std::string(headerBlock);
}

// With "a=1" already in newCookies, the line "Set-Cookie: b=2; Path=/" makes it "a=1; b=2", while
// "Set-Cookie: b=; Path=/" adds nothing.
void appendSetCookies(std::string& newCookies, std::string_view headerLines) {
    static constexpr std::string_view kField = "Set-Cookie:";
    for (const std::string& line : split(headerLines, "\r\n")) {
        const auto field = line.find(kField);
        if (field == std::string::npos) {
            continue;
        }
        const std::string_view setting = std::string_view(line).substr(field + kField.size());
        // Without a semicolon find returns npos, and substr then takes the rest of the line.
        const std::string_view pair = setting.substr(0, setting.find(';'));
        const auto equals = pair.find('=');
        // A cookie without a value (a server deleting it) is not news.
        if (equals == std::string_view::npos || equals + 1 == pair.size()) {
            continue;
        }
        if (!newCookies.empty()) {
            newCookies += "; ";
        }
        newCookies += trim(pair);
    }
}

}  // namespace quobix::web::detail
