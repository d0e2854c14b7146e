/*
 * Decides whether an address may be requested, and builds the log line that names an address.
 */
#include "collect/collect_address.h"

#include "text/utf8.h"
#include "web/address.h"
#include "web/browser_address.h"

namespace quobix {

bool isCollectableAddress(std::string_view address) {
    // An address that browserAddress would alter is refused, not repaired, so the text checked is
    // the very text the caller holds.
    if (address.empty() || web::browserAddress(address) != address) {
        return false;
    }
    const auto parsed = web::Address::parse(address);
    return parsed && !parsed->hasUserInfo();
}

}  // namespace quobix

namespace quobix {

std::string lineNamingAddress(std::string_view line, std::string_view address) {
    constexpr std::string_view kLineEnd = "\r\n";
    // The length test comes first because the subtraction would wrap around for a line shorter
    // than two bytes.
    if (line.size() >= kLineEnd.size() && line.substr(line.size() - kLineEnd.size()) == kLineEnd) {
        line.remove_suffix(kLineEnd.size());
    }
    const std::string_view shown = utf8Prefix(address, kLoggedAddressMaxBytes);
    std::string named(line);
    named += "：";
    named += sanitizeUtf8(shown);
    // Compares the lengths before sanitizing, which may change the byte count; a 400-byte address
    // is cut to at most 300 bytes and gets the "…".
    if (shown.size() < address.size()) {
        named += "…";
    }
    named += kLineEnd;
    return named;
}

}  // namespace quobix
