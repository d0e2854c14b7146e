#include "web/url_reader.h"

#include "web/request.h"
#include "web/wire_text.h"

namespace quobix::web {

UrlContent readUrlContent(std::string_view url, const std::vector<std::string>& extraHeaderLines) {
    std::optional<Address> address = requestAddress(url);
    if (!address) {
        return {{}, unusableAddress(), 0, {}};
    }
    Request request{.address = std::move(*address)};
    for (const std::string& line : extraHeaderLines) {
        request.headers.push_back(detail::safeHeaderLine(line));
    }
    request.limits.kind = RequestKind::Picture;
    Response response = send(request);
    if (!response.ok()) {
        return {{}, std::move(response.failure), 0, {}};
    }
    return {std::move(response.body), std::nullopt, response.status, response.headerLines()};
}

std::string readUrl(std::string_view url) {
    return readUrlContent(url).body;
}

}  // namespace quobix::web
