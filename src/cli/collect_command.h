#pragma once
// quobix-cli collect: offer, listing or shop addresses resolved into rows appended to an
// Item list file, the same collection as the desktop program's "添加到列表".

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quobix::cli {

struct CollectArguments {
    std::string list;
    std::vector<std::string> addresses;  // --address, one or more
    std::string addressesFile;           // --addresses, one address a line
    std::vector<std::string> pageFiles;  // --page, listing pages saved from a browser
    std::string mode = "single";         // single, listing or shop
    std::string pages;                   // "FIRST-LAST" or empty
    std::string optionsDir;
    // --pace: the least milliseconds between two page requests; -1: the settings file's.
    int pace = -1;
};

// Adds the command "collect" to `app`, filling `arguments`; returns the command.
CLI::App* addCollectCommand(CLI::App& app, CollectArguments& arguments);

// Collects every address in turn (or reads every saved page, without a request), the Run log on
// `out`, and appends the rows found to the list file (created when missing). Returns the exit code:
// 0 when at least one row was added, kExitNoInput when none was (or the list file is not an item
// list; it is then left as it was), kExitUsage when a listing's page range was missing or refused
// and nothing was added, kExitWriteFailed when the list file could not be written.
int runCollectCommand(const CollectArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
