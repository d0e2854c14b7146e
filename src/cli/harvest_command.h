#pragma once
// quobix-cli harvest: a whole Harvest run over an Item list file, without a window.

#include <iosfwd>
#include <string>
#include <vector>

namespace quobix::cli {

inline constexpr const char* kHarvestUsage =
    "usage: quobix-cli harvest --list FILE --out PACKAGE [--kind 4|5] [--options DIR]\n"
    "                          [--remove-brand] [--brand-other] [--hidden-link]\n"
    "                          [--swap-pictures] [--price \"OP NUMBER\"] [--round yuan]\n"
    "                          [--mobile-description] [--links keep|remove|replace=ADDRESS]\n";

// Harvests every row of the list file into the package file with five workers, the Run log
// on `out`. The rows that did not give a package row are written back to the list file.
// Ctrl-C (SIGINT) or SIGTERM stops the run and packages what is done. Returns the exit
// code: 0 when the package was written, kExitNothingHarvested when no item succeeded (then
// no package is written and an existing file at --out is left as it was).
int runHarvestCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
