#include "web/url_reader.h"

#include "web/request.h"

namespace quobix::web {

std::string readUrl(std::string_view url) {
    std::optional<Address> address = requestAddress(url);
    if (!address) {
        return {};
    }
    Request request{.address = std::move(*address)};
    request.limits.kind = RequestKind::Picture;
    Response response = send(request);
    return response.ok() ? std::move(response.body) : std::string();
}

}  // namespace quobix::web
