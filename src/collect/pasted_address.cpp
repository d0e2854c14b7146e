#include "collect/pasted_address.h"

#include <algorithm>
#include <cctype>

#include "collect/address_entry.h"
#include "shell/hosts.h"
#include "text/strings.h"

namespace quobix {
namespace {

bool isBareOfferId(std::string_view text) {
    return text.size() >= kBareOfferIdMinDigits && text.size() <= kBareOfferIdMaxDigits &&
           isAsciiDigits(text);
}

// The characters an address is made of: letters, digits and the marks addresses use.
bool isAddressCharacter(unsigned char c) {
    constexpr std::string_view kMarks = "-._~:/?#[]@!$&'()*+,;=%";
    return c < 0x80 &&
           (std::isalnum(c) != 0 || kMarks.find(static_cast<char>(c)) != std::string_view::npos);
}

// Marks that end a sentence rather than the address before them.
bool isTrailingPunctuation(char c) {
    constexpr std::string_view kTrailing = ".,;:!?'()";
    return kTrailing.find(c) != std::string_view::npos;
}

// Where the first "http://" or "https://" starts, in any letter case.
std::size_t firstAddressStart(std::string_view text) {
    return std::min(findIgnoreCase(text, "http://"), findIgnoreCase(text, "https://"));
}

}  // namespace

std::string pastedAddress(std::string_view line, const Hosts& hosts) {
    std::string text = trim(line);
    if (isBareOfferId(text)) {
        return offerPageAddress(text, hosts);
    }
    const std::size_t start = firstAddressStart(text);
    if (start == std::string::npos) {
        return text;  // no address inside: collection refuses the line as it stands
    }
    std::size_t end = start;
    while (end < text.size() && isAddressCharacter(static_cast<unsigned char>(text[end]))) {
        ++end;
    }
    while (end > start && isTrailingPunctuation(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

std::string pastedAddresses(std::string_view buffer, const Hosts& hosts) {
    std::string joined;
    bool first = true;
    for (const std::string& line : addressLines(buffer)) {
        if (!first) {
            joined += "\r\n";
        }
        first = false;
        joined += pastedAddress(line, hosts);
    }
    return joined;
}

}  // namespace quobix
