#pragma once
// The plumbing that the alternative request engines (WinHTTP, COM and time-limited
// requests) share on top of libcurl: how their texts go on the wire, and one transfer run
// with exactly the header lines, verb, body, cookies and limits an engine has decided on.
// The engines themselves decide what to send; this only sends it.

#include <curl/curl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/request_timeouts.h"

namespace quobix::web::detail {

// Text leaves the program in the marketplace's code page; a text GBK cannot hold keeps its
// UTF-8 bytes rather than turning characters into "?".
std::string wireBytes(std::string_view text);

// One header line as it may go out: in GBK, with any CR, LF or NUL turned into a space so
// that no caller's text can smuggle in a header of its own.
std::string safeHeaderLine(std::string_view line);

// The path (with its query) as a request target: bytes that may not stand on a request line
// are percent-encoded, everything else is sent as given.
std::string requestTarget(std::string_view path);

// A host name the engines are willing to hand to the resolver.
bool plausibleHost(std::string_view host);

// The absolute address libcurl is given for `url`, taken apart by the rules of url_parts.h
// ("http://" assumed without a scheme, the scheme from the first five characters); "" when
// the address cannot be opened (no plausible host, a port out of range).
std::string engineAddress(std::string_view url);

// A verb that may stand on a request line: letters, digits and the token characters of
// HTTP, nothing else.
bool plausibleVerb(std::string_view verb);

struct TransferSpec {
    std::string address;  // absolute http or https address, as engineAddress builds it
    std::string verb = "GET";
    std::optional<std::string> body;  // bytes to send; none without a value
    // Sent in this order, as given ("Name: value"); nothing else is added but Host, and
    // Content-Length for a body. Lines must already be safe (safeHeaderLine).
    std::vector<std::string> headers;
    std::string proxy;  // "host:port"; empty means direct, whatever the environment says
    bool followRedirects = true;
    const char* redirectProtocols = "http,https";
    // The shared cookie store's cookies go out, and what the answers set or remove comes back
    // into it. Without it no cookie is sent but the caller's own Cookie line.
    bool useCookieStore = false;
    std::string storeExtraCookies;  // with useCookieStore: joined into the store's Cookie line
    // Limits; those without a value keep the program-wide ones of web_settings.h.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> idleTimeout;  // no byte moved for this long
    bool noIdleTimeout = false;  // without idleTimeout: the total time limit is the only one
    std::chrono::milliseconds totalTimeout{0};  // 0: none
    std::string userName;                       // for a server that asks for credentials
    std::string password;
};

struct TransferOutcome {
    CURLcode code = CURLE_FAILED_INIT;
    std::string body;
    // The final answer's raw header block: status line and header lines, each ending in
    // "\r\n", then an empty line. Bytes as received.
    std::string headerBlock;
    long status = 0;
    bool bodyTooLarge = false;

    bool ok() const { return code == CURLE_OK && !bodyTooLarge; }
    // Ended by the abort check, a limit or the size cap: what arrived is not an answer.
    bool cutShort() const {
        return bodyTooLarge || code == CURLE_ABORTED_BY_CALLBACK ||
               code == CURLE_OPERATION_TIMEDOUT || code == CURLE_FILESIZE_EXCEEDED;
    }
};

// Runs the transfer on the calling thread (its abort check applies). A spec whose address
// cannot be used gives CURLE_URL_MALFORMAT and sends nothing.
TransferOutcome runTransfer(const TransferSpec& spec);

// Puts the phase time-outs of a system HTTP object on the transfer; without a value the
// program-wide limits stay.
void applyPhaseTimeouts(TransferSpec& spec, const std::optional<PhaseTimeouts>& timeouts);

// The header lines of a block without its status line: "Name: value\r\n" each, as the COM
// objects hand out all response headers.
std::string headerLinesOf(std::string_view headerBlock);

// The New cookies rule of the COM and time-limited requests: for every header line holding
// "Set-Cookie" whose value (between the first "=" and the next ";" or the line's end) is not
// empty, its trimmed name=value is appended to `newCookies`, after "; " when that is not
// empty already. Nothing is cleared and nothing merged.
void appendSetCookies(std::string& newCookies, std::string_view headerLines);

}  // namespace quobix::web::detail
