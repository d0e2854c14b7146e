#pragma once
// The page request: how the program asks for every page, JSON answer and description of the
// marketplace, and for the pictures' first try. One HTTP or HTTPS request with the program's
// default header lines, the shared cookie store unless the caller brings cookies of its own,
// and an optional proxy; it returns the whole response body.
//
// Texts are UTF-8 here and leave in the marketplace's code page: Form text, header lines and
// non-ASCII characters of the address go out as GBK (the address percent-encoded). Every
// request obeys the limits of web_settings.h and the thread's abort check
// (transfer_abort.h).

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "web/request.h"
#include "web/web_settings.h"

namespace quobix::web {

struct PageRequest {
    std::string url;  // absolute address; "http://" assumed without a scheme
    Method method = Method::Get;
    std::string formText;  // body text, used when bodyBytes is empty and the method is not GET
                           // (HEAD takes it into bodyBytes but, as HTTP has it, sends none)
    // In/out. Supplied (has a value, even "") means: send exactly these cookies, bypass the
    // shared cookie store, and merge the response's cookies into this text on return.
    std::optional<std::string> cookieText;
    std::string newCookies;    // out: cookies the response set, "a=1; b=2"
    std::string extraHeaders;  // in/out: header lines joined by "\r\n"; the lines sent
    // out: the final answer's raw header block (status line and header lines, each ending
    // in "\r\n", then an empty line), "Set-Cookie" normalised; "" when the transfer failed.
    std::string responseHeaders;
    bool noRedirect = false;
    std::string bodyBytes;                 // in/out: request body; filled from formText when empty
    std::string proxy;                     // "host:port"; empty means direct
    RequestKind kind = RequestKind::Page;  // which time limit bounds the whole request
    std::optional<Failure> failure;        // out: why no answer came; none when one came
};

// The status code of a raw header block's status line ("HTTP/1.1 404 Not Found"); 0 when
// there is none.
int statusOf(std::string_view headers);

// Sends the request and returns the body bytes (an error page like any page). An address
// that cannot be opened returns "" and changes nothing but `failure`. A transfer that fails
// on the way (broken off, stalled, over its time limit or the size cap, stopped) returns ""
// with empty responseHeaders and newCookies, and says why in `failure`.
std::string fetch(PageRequest& request);

// A page as text, and why there is none when the request failed.
struct FetchedPage {
    std::string text;                // UTF-8
    std::optional<Failure> failure;  // none when an answer came (even an empty one)
    int status = 0;                  // the answer's HTTP status; 0 without an answer
};

// The page at `url`: the page request with the address alone, zero bytes as spaces, decoded
// with the declared charset, else as GBK.
FetchedPage fetchPage(std::string_view url);

// fetchPage's text alone.
std::string fetchPageText(std::string_view url);

// The page in a body that another preset brought back (the second try, say) with these
// header lines: zero bytes as spaces, decoded with the charset the Content-Type line declares,
// else as GBK. UTF-8 text.
std::string pageTextOfAnswer(std::string_view body, std::string_view headerLines);

// The text at `url` for answers that end at their first zero byte (a script padded with
// zeros): the page request with the address alone, the body cut before its first zero byte,
// then decoded like a page. UTF-8 text.
std::string fetchTextToFirstZero(std::string_view url);
// The same with the failure and the status of the answer.
FetchedPage fetchPageToFirstZero(std::string_view url);

}  // namespace quobix::web
