#pragma once
// The maker's Brand-word list: brand and banned words that title cleaning removes when the
// wizard asks for it. Fetched once per program run from the maker's data server; a server
// that is not set, not reachable or too slow leaves the list empty, and titles then keep
// every word.

#include <string>
#include <string_view>
#include <vector>

#include "shell/hosts.h"

namespace quobix {

// How much of the answer is read, in GBK bytes after the dropped first byte.
inline constexpr std::size_t kBrandWordListLimit = 100000;

// The answer's bytes as the list: the first byte dropped, at most kBrandWordListLimit
// further bytes (ended early rather than in the middle of a character), decoded as GBK and
// split at ",".
std::vector<std::string> parseBrandWordList(std::string_view answer);

// Requests the list with the time-limited request and its default limit; empty without a
// maker_data host (nothing is sent then) and on any failure. Blocks its caller for as long
// as the request takes: call it off the user-interface thread.
std::vector<std::string> fetchBrandWordList(const Hosts& hosts);

}  // namespace quobix
