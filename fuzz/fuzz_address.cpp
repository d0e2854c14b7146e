// Addresses from pages, list files and settings: taken apart by the address type, and made
// into the address a request goes to, which is either nothing or an http or https address
// that parses again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "web/address.h"
#include "web/request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto address = quobix::web::Address::parse(text, true)) {
        const std::string path = address->path();
        QUOBIX_FUZZ_CHECK(!path.empty() && path.front() == '/');
        QUOBIX_FUZZ_CHECK(address->port() > 0 && address->port() <= 65535);
        address->origin();
        address->query();
    }
    quobix::web::Address::ofHostSetting(text, "https");

    if (const auto request = quobix::web::requestAddress(text)) {
        QUOBIX_FUZZ_CHECK(quobix::web::Address::parse(request->text()).has_value());
        QUOBIX_FUZZ_CHECK(!request->hasUserInfo());
    }
    return 0;
}
