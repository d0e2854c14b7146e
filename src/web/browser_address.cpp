#include "web/browser_address.h"

#include "text/strings.h"
#include "web/address.h"

namespace quobix::web {
namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

// Spaces, line breaks and control characters around an address are dropped (a pasted or
// stored address often carries some); inside one they make it no web address.
std::string withoutSurroundingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(trim(text));
}

bool hasBlanks(std::string_view text) {
    for (const char c : text) {
        if (isBlank(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string browserAddress(std::string_view text, bool assumeHttp) {
    std::string address = withoutSurroundingBlanks(text);
    if (address.empty() || hasBlanks(address)) {
        return {};
    }
    if (!Address::startsWithScheme(address)) {
        if (!assumeHttp) {
            return {};
        }
        address.insert(0, "http://");
    }
    return Address::parse(address) ? address : std::string();
}

}  // namespace quobix::web
