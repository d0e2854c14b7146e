#pragma once
// quobix-cli harvest: a whole Harvest run over an Item list file, without a window.

#include <iosfwd>
#include <string>

#include "session/run_flags.h"

namespace CLI {
class App;
}

namespace quobix::cli {

struct HarvestArguments {
    std::string list;
    std::string out;
    std::string optionsDir;
    // The wizard's choices and the description options, over the settings file for this run.
    RunFlags flags;
    // Go on with a run into --out that was cut short, from the journal beside it, with the
    // choices the journal holds.
    bool resume = false;
    // A package file at --out already: this run's rows go after its own, or replace them.
    // Without either, such a file stops the command.
    bool append = false;
    bool overwrite = false;
    // Long runs, over the settings file for this run; -1 / empty: the settings file's.
    int pace = -1;            // --pace MS
    int checkWait = -1;       // --check-wait SECONDS
    std::string keepPages;    // --keep-pages DIR
    std::string pictureRoot;  // --picture-root DIR
    std::string incomplete;   // --incomplete package|fail
    bool skipCopied = false;  // --skip-copied
};

// Adds the command "harvest" to `app`, filling `arguments`; returns the command.
CLI::App* addHarvestCommand(CLI::App& app, HarvestArguments& arguments);

// Harvests every row of the list file into the package file with five workers, the Run log
// on `out`. The command holds the list file (FileLock) for the whole run, so that no other
// command writes it meanwhile; the harvested rows' lines then leave the list file as it is
// at the end, and every other line stays. A package file already at --out is appended to
// (--append) or replaced (--overwrite), and without either the command stops before any
// request (kExitUsage), as it does when --list and --out are one file.
// Ctrl-C (SIGINT) or SIGTERM stops the run and packages what is done. Every finished item
// goes to a journal beside the package until the package and the list file are written; a
// run that was killed goes on from it with --resume, with the choices the journal holds, and
// without --resume the command refuses to start over it. A journal that cannot be used, or
// one another harvest is writing, refuses the start too. Returns the exit code: 0 when the
// package and the list file were written, kExitNothingHarvested when no item succeeded (then
// no package is written and an existing file at --out is left as it was), kExitWriteFailed
// when either could not be written or the run stopped early because a file could not be
// written for lack of space (that one also when no item had succeeded), kExitUsage for an option
// that contradicts the choices of the run --resume goes on with, kExitNotStarted when the run did
// not start.
int runHarvestCommand(const HarvestArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace quobix::cli
