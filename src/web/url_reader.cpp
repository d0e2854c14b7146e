/*
 * Builds a Request from the address with the picture time limit, sends it, and passes on either
 * the body or the failure, so a failed transfer's body never reaches the caller.
 */
#include "web/url_reader.h"

#include "web/request.h"

namespace quobix::web {

UrlContent readUrlContent(std::string_view url) {
    std::optional<Address> address = requestAddress(url);
    if (!address) {
        return {{}, unusableAddress()};
    }
    Request request{.address = std::move(*address)};
    request.limits.kind = RequestKind::Picture;
    Response response = send(request);
    if (!response.ok()) {
        return {{}, std::move(response.failure)};
    }
    return {std::move(response.body), std::nullopt};
}

std::string readUrl(std::string_view url) {
    return readUrlContent(url).body;
}

}  // namespace quobix::web
