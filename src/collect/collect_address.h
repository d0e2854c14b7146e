#pragma once
// The one rule for the addresses that collection sends requests to. Pasted lines and listing
// links come from anywhere; only a well-formed http or https address may cause a request.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

// True for a well-formed http or https address with a host and nothing around it (no
// surrounding blanks), without user information ("user@host") before the host.
bool isCollectableAddress(std::string_view address);

// The longest part of an address a log line quotes; a longer one ends in "…".
inline constexpr std::size_t kLoggedAddressMaxBytes = 300;

// A collection failure line (ending in CR LF) naming the address it is about:
// "<line without its CR LF>：<address>" and CR LF, so that a seller who pasted several
// addresses sees which one gave nothing.
std::string lineNamingAddress(std::string_view line, std::string_view address);

}  // namespace quobix
