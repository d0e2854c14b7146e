// Addresses from pages, list files and settings: taken apart by the product's rules, and
// made into the address a request goes to, which is either nothing or one that libcurl
// parses.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "web/request_address.h"
#include "web/url_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    quobix::web::hostOf(url);
    quobix::web::portOf(url);
    const std::string path = quobix::web::pathOf(url);
    QUOBIX_FUZZ_CHECK(!path.empty() && path.front() == '/');

    const std::string address = quobix::web::detail::requestAddress(url);
    if (!address.empty()) {
        QUOBIX_FUZZ_CHECK(quobix::web::detail::parseAddress(address) != nullptr);
    }
    return 0;
}
