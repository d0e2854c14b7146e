#pragma once
// quobix-cli inspect: what the readers find on one offer page, without harvesting it (no
// package, no list, no pictures).

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quobix::cli {

struct InspectArguments {
    std::string offer;     // an offer id or an offer page's address
    std::string pageFile;  // --page: an offer page saved from a browser
    bool json = false;
    std::string optionsDir;
};

// Adds the command "inspect" to `app`, filling `arguments`; returns the command.
CLI::App* addInspectCommand(CLI::App& app, InspectArguments& arguments);

// Reads the page (from the detail host of the settings, or the saved file) and prints what the
// readers found, as labelled lines or, with --json, as one JSON object. Returns the exit code:
// 0 when the page is an offer page; kExitNoInput when it is not, when the marketplace answered
// with its security check or not at all, when the address names no offer or the file cannot be
// read.
int runInspectCommand(const InspectArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
