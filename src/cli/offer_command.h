#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace quobix::cli {

// quobix-cli offer ID [--kind 4|5] [--out FILE] [--options DIR]: one offer's detail page
// read into a package file of the chosen kind. Returns the process exit code.
int runOfferCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
