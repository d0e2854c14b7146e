#pragma once
// Addresses as sellers paste them: a share text from the marketplace's app ("【1688】… https://
// detail.1688.com/offer/x.html 点击链接直接打开"), an address with words around it, or a bare
// offer id. Each is taken down to the one address collection works with.

#include <string>
#include <string_view>

namespace quobix {

class Hosts;

// The shortest and longest bare offer id taken for an offer (digits only).
inline constexpr std::size_t kBareOfferIdMinDigits = 6;
inline constexpr std::size_t kBareOfferIdMaxDigits = 20;

// The address in one pasted line: a bare offer id becomes its page on the offer-detail host;
// a text holding an http or https address gives the first one (up to the first character
// that cannot be part of an address, without trailing punctuation); anything else comes back
// trimmed, for collection to refuse.
std::string pastedAddress(std::string_view line, const Hosts& hosts);

// Every line of a single-item buffer (lines separated by CR LF) through pastedAddress, the
// lines kept in their order and count.
std::string pastedAddresses(std::string_view buffer, const Hosts& hosts);

}  // namespace quobix
