#pragma once
// quobix-cli harvest: a whole Harvest run over an Item list file, without a window.

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace quobix::cli {

struct HarvestArguments {
    std::string list;
    std::string out;
    std::string kind;  // "4", "5" or empty (the settings file's kind)
    std::string optionsDir;
    // The wizard's choices.
    bool removeBrand = false;
    bool brandOther = false;
    bool hiddenLink = false;
    bool swapPictures = false;
    std::string price;  // "OP NUMBER", OP one of 加 减 乘 除; empty: no adjustment
    std::string round;  // "yuan", "cent" or empty
    // The description options, over the settings file for this run.
    bool descriptionPictures = false;
    bool mobileDescription = false;
    std::string links;  // "keep", "remove", "replace=ADDRESS" or empty
    // Go on with a run into --out that was cut short, from the journal beside it.
    bool resume = false;
};

// Adds the command "harvest" to `app`, filling `arguments`; returns the command.
CLI::App* addHarvestCommand(CLI::App& app, HarvestArguments& arguments);

// Harvests every row of the list file into the package file with five workers, the Run log
// on `out`. The rows that did not give a package row are written back to the list file.
// Ctrl-C (SIGINT) or SIGTERM stops the run and packages what is done. Every finished item
// goes to a journal beside the package until the package and the list file are written; a
// run that was killed goes on from it with --resume, and without --resume the command
// refuses to start over it. Returns the exit code: 0 when the package and the list file were
// written, kExitNothingHarvested when no item succeeded (then no package is written and an
// existing file at --out is left as it was), kExitWriteFailed when either could not be
// written or the run stopped early because a file could not be written for lack of space,
// kExitNotStarted when the run did not start.
int runHarvestCommand(const HarvestArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
