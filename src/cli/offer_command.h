#pragma once
// quobix-cli offer ID: one offer's detail page read into a package file.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quobix::cli {

struct OfferArguments {
    std::string offerId;
    std::string kind;        // "4", "5" or empty (the settings file's kind)
    std::string out;         // empty: the default package file name
    bool overwrite = false;  // --out may replace a file that is there
    std::string optionsDir;
};

// Adds the command "offer" to `app`, filling `arguments`; returns the command.
CLI::App* addOfferCommand(CLI::App& app, OfferArguments& arguments);

// Reads the offer's detail page and writes a package file of the chosen kind with its row.
// Returns the process exit code.
int runOfferCommand(const OfferArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
