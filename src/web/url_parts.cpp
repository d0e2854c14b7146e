/*
 * Takes addresses apart by text search, without validating them. hostWithPort does the shared work
 * on a lower-cased copy, and hostOf and portOf cut its result at a colon. pathOf finds the host
 * again in the original text, so the path keeps its letter case.
 */
#include "web/url_parts.h"

#include <algorithm>

#include "text/strings.h"
#include "text/text_between.h"

namespace quobix::web {

namespace {

// The text between the scheme and the next "/", port included.
std::string hostWithPort(std::string_view url) {
    std::string lowered = toLowerAscii(url);
    if (!lowered.ends_with('/')) {
        lowered += '/';
    }
    std::string_view scheme = "https://";
    if (!lowered.starts_with("https://")) {
        scheme = "http://";
        if (lowered.find("http://") == std::string::npos) {
            lowered.insert(0, "http://");
        }
    }
    return textBetween(lowered, scheme, "/");
}

}  // namespace

std::string hostOf(std::string_view url) {
    std::string host = hostWithPort(url);
    if (const auto colon = host.find(':'); colon != std::string::npos) {
        host.erase(colon);
    }
    return host;
}

int portOf(std::string_view url) {
    const std::string host = hostWithPort(url);
    const auto colon = host.rfind(':');
    if (colon == std::string::npos) {
        return toLowerAscii(url.substr(0, 5)) == "https" ? 443 : 80;
    }
    // The leading digits only; anything past 65535 is clamped so that it stays out of range
    // without overflowing.
    int port = 0;
    // Stops at the first other character: ":80a" reads as 80, ":" alone as 0.
    for (std::size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
        port = std::min(port * 10 + (host[i] - '0'), 1000000);
    }
    return port;
}

std::string pathOf(std::string_view url) {
    const std::string host = hostOf(url);
    const std::size_t hostAt = findIgnoreCase(url, host);
    if (hostAt == std::string_view::npos) {
        return "/";
    }
    const std::size_t slash = url.find('/', hostAt);
    if (slash == std::string_view::npos) {
        return "/";
    }
    return std::string(url.substr(slash));
}

}  // namespace quobix::web
