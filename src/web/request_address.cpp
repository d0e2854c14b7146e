#include "web/request_address.h"

#include <algorithm>

#include "text/strings.h"
#include "web/url_parts.h"
#include "web/wire_text.h"

namespace quobix::web::detail {

bool plausibleHost(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Upper-case letters fail, so a host has to be lower case already; bytes from 0x80 up let
        // non-ASCII names through.
        return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || c == '.' ||
               c == '-' || c == '_' || byte >= 0x80;
    });
}

ParsedUrl parseAddress(const std::string& absolute) {
    ParsedUrl url(curl_url());
    if (!url || absolute.empty() ||
        curl_url_set(url.get(), CURLUPART_URL, absolute.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
        return nullptr;
    }
    return url;
}

std::string requestAddress(std::string_view url) {
    const bool secure = toLowerAscii(url.substr(0, 5)) == "https";
    const std::string host = hostOf(url);
    int port = portOf(url);
    if (port == 0) {
        port = secure ? 443 : 80;
    }
    if (!plausibleHost(host) || port < 1 || port > 65535) {
        return {};
    }
    std::string address = std::string(secure ? "https://" : "http://") + host + ":" +
                          std::to_string(port) + requestTarget(pathOf(url));
    // The parsed form serves only as a test here and is freed at once.
    return parseAddress(address) ? address : std::string();
}

}  // namespace quobix::web::detail
