/*
 * Asks the maker's endpoint for the brand words and turns its GBK answer into UTF-8 words.
 */
#include "harvest/taobao/brand_word_list.h"

#include "shell/maker_endpoints.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "web/time_limited_request.h"

namespace quobix {

std::vector<std::string> parseBrandWordList(std::string_view answer) {
    // substr(1) throws on an empty view, so this case must leave first.
    if (answer.empty()) {
        return {};
    }
    // Cut before decoding, because the limit counts GBK bytes.
    return split(gbkToUtf8(cutGbk(answer.substr(1), kBrandWordListLimit)), ",");
}

std::vector<std::string> fetchBrandWordList(const Hosts& hosts) {
    web::TimeLimitedRequest request;
    request.url = makerEndpointAddress(hosts, MakerEndpoint::BrandWordList);
    if (request.url.empty()) {
        return {};
    }
    return parseBrandWordList(web::fetch(request));
}

}  // namespace quobix
