#pragma once
// The picture request: how the description's pictures are asked for (the second try of one
// that came back empty among them). It never uses the shared cookie store: cookies go out
// only as the caller's Cookie text, and the answer's cookies are appended to New cookies
// without a merge.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "web/request.h"
#include "web/web_settings.h"

namespace quobix::web {

// The Accept line of the picture and time-limited requests.
inline constexpr const char* kPictureAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

struct PictureRequest {
    std::string url;  // "http://" assumed without a scheme
    Method method = Method::Get;
    std::string formText;    // the body, sent when not empty
    std::string cookieText;  // sent as the Cookie line when not empty
    // In/out, only when it has a value: each cookie the answer set ("name=value") is appended
    // after "; ". Nothing is cleared and nothing merged.
    std::optional<std::string> newCookies;
    std::string proxy;  // "host:port"; empty means direct
    // The limit on each phase (resolving and connecting, then every wait for a byte).
    std::chrono::seconds phaseLimit{15};
    std::string referrer;  // the Referer line; the URL when empty
    // Which time limit bounds the whole request (web_settings.h): the phase limits alone let
    // a server that sends a byte now and then go on for ever.
    RequestKind kind = RequestKind::Picture;
    // Sent after the request's own lines ("Name: value"): a picture store's
    // conditional lines.
    std::vector<std::string> extraHeaders;
    std::optional<Failure> failure;  // out: why no answer came; none when one came
    long status = 0;                 // out: the answer's HTTP status; 0 without one
    std::string responseHeaders;     // out: the answer's header lines, without the status line
};

// Sends the request and returns the body; "" when the address cannot be opened or the
// transfer fails or is stopped (`failure` says why).
std::string fetch(PictureRequest& request);

}  // namespace quobix::web
