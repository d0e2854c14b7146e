/*
 * Builds the header text by appending to the caller's string; each default is tested against the
 * text as it stands, and the cookies go last without a test.
 */
#include "web/request_defaults.h"

namespace quobix::web::detail {

std::string withDefaultHeaders(std::string headers, std::string_view url,
                               std::string_view cookieText, AgentLine agentLine) {
    const auto lacks = [&headers](std::string_view name) {
        return headers.find(name) == std::string::npos;
    };
    if (headers.empty()) {
        headers = "Accept: */*";
    } else if (lacks("Accept:")) {
        // Each addition brings its own separator in front, so nothing added here leaves a line
        // break at the end; an empty text takes its first line without one.
        headers += "\r\nAccept: */*";
    }
    if (lacks("Referer:")) {
        headers += "\r\nReferer: " + std::string(url);
    }
    if (lacks("Accept-Language:")) {
        headers += "\r\nAccept-Language: zh-cn";
    }
    if (agentLine == AgentLine::Added && lacks("User-Agent:")) {
        headers += "\r\nUser-Agent: " + std::string(kDefaultAgent);
    }
    if (lacks("Content-Type:")) {
        headers += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (!cookieText.empty()) {
        headers += "\r\nCookie: " + std::string(cookieText);
    }
    return headers;
}

}  // namespace quobix::web::detail
