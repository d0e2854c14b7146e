#pragma once
// The COM request: the request of the system HTTP objects, used for description pictures
// (the second try of one that came back empty among them). It never uses the shared cookie
// store: cookies go out only as the caller's Cookie text, and the answer's cookies are
// appended to New cookies without a merge.

#include <optional>
#include <string>

#include "web/web_settings.h"

namespace quobix::web {

// The Accept line of the COM and time-limited requests.
inline constexpr const char* kPictureAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

struct ComRequest {
    std::string url;         // "http://" assumed without a scheme
    std::string verb;        // sent as given; "GET" when empty
    std::string formText;    // the body, sent when not empty
    std::string cookieText;  // sent as the Cookie line when not empty
    // In/out, only when it has a value: each cookie the answer set ("name=value") is appended
    // after "; ". Nothing is cleared and nothing merged.
    std::optional<std::string> newCookies;
    std::string proxy;     // "host:port"; empty means direct
    int timeLimit = 0;     // seconds per phase; 0 means 15 (comTimeouts in request_timeouts.h)
    std::string referrer;  // the Referer line; the URL when empty
    // Which time limit bounds the whole request (web_settings.h): the phase limits alone let
    // a server that sends a byte now and then go on for ever.
    RequestKind kind = RequestKind::Picture;
};

// Sends the request and returns the body; "" when the address cannot be opened or the
// transfer fails or is stopped.
std::string comRequest(ComRequest& request);

}  // namespace quobix::web
