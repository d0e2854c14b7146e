#pragma once
// The Web request: one HTTP or HTTPS request with the product's default headers, optional
// explicit cookie handling and an optional proxy, returning the whole response body.

#include <optional>
#include <string>
#include <string_view>

namespace quobix::web {

struct WebRequest {
    std::string url;       // absolute address; "http://" assumed without a scheme
    int method = 0;        // 0 GET, 1 POST, 2 HEAD; anything else is GET
    std::string formText;  // body text, used when bodyBytes is empty and the verb is not GET
    // In/out. Supplied (has a value, even "") means: send exactly these cookies, bypass the
    // shared cookie store, and merge the response's cookies into this text on return.
    std::optional<std::string> cookieText;
    std::string newCookies;       // out: cookies the response set, "a=1; b=2"
    std::string extraHeaders;     // in/out: header lines joined by "\r\n"; the lines sent
    std::string responseHeaders;  // out: raw header block, "Set-Cookie" normalised
    bool noRedirect = false;
    std::string bodyBytes;  // in/out: request body; filled from formText when empty
    std::string proxy;      // "host:port"; empty means direct
};

// Sends the request and returns the body bytes; "" when it could not be sent.
std::string webRequest(WebRequest& request);

// The page at `url`: Web request with the address alone, zero bytes as spaces, decoded with
// the declared charset, else as GBK. UTF-8 text.
std::string fetchPageText(std::string_view url);

}  // namespace quobix::web
