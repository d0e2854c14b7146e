#include "harvest/brand_word_list.h"

#include "shell/maker_endpoints.h"
#include "text/encoding.h"
#include "text/strings.h"
#include "web/time_limited_request.h"

namespace quobix {
namespace {

// The length of the GBK (GB18030) character that starts at `at`: a lead byte 0x81..0xFE
// opens two bytes, or four when a digit follows it; anything else stands alone.
std::size_t characterLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x81 || lead > 0xFE || at + 1 >= bytes.size()) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

// The longest start of `bytes` of at most `limit` bytes that ends on a character boundary,
// so the cut never leaves half a Chinese character to be decoded as garbage.
std::string_view cutOnCharacter(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit) {
        return bytes;
    }
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + characterLength(bytes, end);
        if (next > limit) {
            break;
        }
        end = next;
    }
    return bytes.substr(0, end);
}

}  // namespace

std::vector<std::string> parseBrandWordList(std::string_view answer) {
    if (answer.empty()) {
        return {};
    }
    return split(gbkToUtf8(cutOnCharacter(answer.substr(1), kBrandWordListLimit)), ",");
}

std::vector<std::string> fetchBrandWordList(const Hosts& hosts) {
    web::TimeLimitedRequest request;
    request.url = makerEndpointAddress(hosts, MakerEndpoint::BrandWordList);
    if (request.url.empty()) {
        return {};
    }
    return parseBrandWordList(web::timeLimitedRequest(request));
}

}  // namespace quobix
