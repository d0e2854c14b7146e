// A listing page of any bytes: the offer reader gives distinct ids of 6 to 20 digits that the
// page holds, each with its address on the detail host and a price that is a decimal number
// or nothing, and the row reader of a crawl page never gives a row without an id.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "collect/listing_offers.h"
#include "collect/page_offers.h"
#include "fuzz_check.h"
#include "shell/hosts.h"
#include "text/strings.h"

namespace {

// Digits, optionally a point and more digits.
bool isPrice(std::string_view price) {
    const std::size_t point = price.find('.');
    const std::string_view integer = price.substr(0, point);
    return quobix::isAsciiDigits(integer) &&
           (point == std::string_view::npos || quobix::isAsciiDigits(price.substr(point + 1)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const quobix::Hosts hosts;
    std::set<std::string> ids;
    for (const quobix::ItemRow& row : quobix::readListingOffers(page, hosts)) {
        QUOBIX_FUZZ_CHECK(quobix::isAsciiDigits(row.id));
        QUOBIX_FUZZ_CHECK(row.id.size() >= quobix::kMinOfferIdDigits &&
                          row.id.size() <= quobix::kMaxOfferIdDigits);
        QUOBIX_FUZZ_CHECK(page.find(row.id) != std::string_view::npos);
        QUOBIX_FUZZ_CHECK(ids.insert(row.id).second);
        QUOBIX_FUZZ_CHECK(row.address == quobix::offerPageAddress(row.id, hosts));
        QUOBIX_FUZZ_CHECK(row.price.empty() || isPrice(row.price));
    }
    for (const quobix::ItemRow& row : quobix::listingPageRows(page, hosts)) {
        QUOBIX_FUZZ_CHECK(!row.id.empty());
    }
    return 0;
}
