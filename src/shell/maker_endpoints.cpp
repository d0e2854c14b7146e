/*
 * Joins an endpoint's fixed path to the origin of the host that serves it. The brand-word list
 * goes to the data host and the others to the web host; an empty origin gives an empty address,
 * never a bare path.
 */
#include "shell/maker_endpoints.h"

namespace quobix {

std::string_view makerEndpointPath(MakerEndpoint endpoint) {
    switch (endpoint) {
        case MakerEndpoint::NewsPage:
            return "/qbx_ali/news.html";
        case MakerEndpoint::HelpPage:
            return "/space.php?uid=1&do=blog&id=241";
        case MakerEndpoint::BrandWordList:
            return "/move/pinpaici.php";
    }
    return {};
}

std::string makerEndpointAddress(const Hosts& hosts, MakerEndpoint endpoint) {
    const HostKey host =
        endpoint == MakerEndpoint::BrandWordList ? HostKey::MakerData : HostKey::MakerWeb;
    const std::string origin = hosts.origin(host, "http");
    return origin.empty() ? std::string() : origin + std::string(makerEndpointPath(endpoint));
}

}  // namespace quobix
