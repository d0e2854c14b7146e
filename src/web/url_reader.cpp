#include "web/url_reader.h"

#include "web/request_address.h"
#include "web/transfer.h"

namespace quobix::web {

std::string readUrl(std::string_view url) {
    detail::TransferSpec spec;
    spec.address = detail::requestAddress(url);
    if (spec.address.empty()) {
        return {};
    }
    spec.kind = RequestKind::Picture;
    detail::TransferOutcome outcome = detail::runTransfer(spec);
    return outcome.ok() ? std::move(outcome.body) : std::string();
}

}  // namespace quobix::web
