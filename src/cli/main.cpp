// quobix-cli: the product's jobs without a window, for scripts, servers and CI.

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/collect_command.h"
#include "cli/harvest_command.h"
#include "cli/inspect_command.h"
#include "cli/offer_command.h"
#include "web/curl_global.h"

namespace {

constexpr const char* kExitCodes =
    "exit codes: 0 done (collect: at least one row added), 2 usage error, 3 no item on the offer's "
    "page, no row at the collected\n"
    "addresses, or a missing or bad list file, 4 file not written, 5 harvest run not started\n"
    "(also over an unfinished run without --resume),\n"
    "6 harvest in which no item succeeded (no package written; an existing file at --out is\n"
    "left as it was), 7 the settings file is there but cannot be read";

}  // namespace

// An exception that leaves a command is a fault of the program: the runtime reports it and
// ends the process, which is what a script should see.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    // Before any thread that makes requests exists.
    const quobix::web::CurlGlobal curl;
    namespace cli = quobix::cli;

    CLI::App app("Quobix: copies 1688 offers into import packages, without a window.",
                 "quobix-cli");
    app.require_subcommand(1);
    app.footer(kExitCodes);
    cli::OfferArguments offer;
    cli::HarvestArguments harvest;
    cli::CollectArguments collect;
    cli::InspectArguments inspect;
    const CLI::App* collectCommand = cli::addCollectCommand(app, collect);
    const CLI::App* harvestCommand = cli::addHarvestCommand(app, harvest);
    const CLI::App* offerCommand = cli::addOfferCommand(app, offer);
    const CLI::App* inspectCommand = cli::addInspectCommand(app, inspect);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help prints the help and ends well; every other parse error is a usage error.
        const int code = app.exit(error);
        return code == static_cast<int>(CLI::ExitCodes::Success) ? cli::kExitOk : cli::kExitUsage;
    }
    if (collectCommand->parsed()) {
        return cli::runCollectCommand(collect, std::cout, std::cerr);
    }
    if (offerCommand->parsed()) {
        return cli::runOfferCommand(offer, std::cout, std::cerr);
    }
    if (inspectCommand->parsed()) {
        return cli::runInspectCommand(inspect, std::cout, std::cerr);
    }
    if (harvestCommand->parsed()) {
        return cli::runHarvestCommand(harvest, std::cout, std::cerr);
    }
    return cli::kExitUsage;
}
