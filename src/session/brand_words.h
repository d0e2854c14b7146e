#pragma once
// The maker's Brand-word list as the front ends fetch it once per program run, for the
// title cleaning of the runs after it (HarvestSession::setBrandWords).

#include <functional>
#include <string>
#include <vector>

#include "shell/hosts.h"

namespace quobix {

// The list from the maker's data server; empty when none is set or it fails. Blocks for as
// long as the request takes (call it off the user-interface thread); `giveUp`, when given,
// is asked during the transfer, which ends at once when it says so.
std::vector<std::string> fetchBrandWords(const Hosts& hosts,
                                         const std::function<bool()>& giveUp = {});

}  // namespace quobix
