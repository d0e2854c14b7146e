#pragma once
// The one rule for the addresses that collection sends requests to. Pasted lines and listing
// links come from anywhere; only a well-formed http or https address may cause a request.

#include <string_view>

namespace quobix {

// True for a well-formed http or https address with a host and nothing around it (no
// surrounding blanks), without user information ("user@host") before the host.
bool isCollectableAddress(std::string_view address);

}  // namespace quobix
