#pragma once
// quobix-cli watch: the source check of the catalogued offers, and --forget.

#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quobix::cli {

struct WatchArguments {
    std::vector<std::string> offers;  // --offers ID...
    std::string package;              // --package FILE
    int olderThanDays = -1;           // --older-than DAYS; -1: any age
    int pace = -1;                    // --pace MS; -1: the settings file's
    int checkWait = -1;               // --check-wait SECONDS; -1: the settings file's
    bool json = false;                // --json
    std::vector<std::string> forget;  // --forget ID...
    std::string optionsDir;
};

CLI::App* addWatchCommand(CLI::App& app, WatchArguments& arguments);

// 0 when the check ran (whatever it found) or the offers were forgotten, 2 usage, 3 no
// catalogue or no offer to check, 5 another check holds the catalogue.
int runWatchCommand(const WatchArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
