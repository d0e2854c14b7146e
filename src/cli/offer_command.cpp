#include "cli/offer_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_context.h"
#include "harvest/run/single_offer.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "package/package_row.h"
#include "shell/options.h"

namespace quobix::cli {

CLI::App* addOfferCommand(CLI::App& app, OfferArguments& arguments) {
    CLI::App* command =
        app.add_subcommand("offer", "read one 1688 offer and write a package file with its row");
    command->add_option("ID", arguments.offerId, "the offer's id")->required();
    addPackageKindOption(*command, arguments.kind);
    command->add_option("--out", arguments.out, "the package file (default: a new file name)")
        ->option_text("FILE");
    addOptionsFolderOption(*command, arguments.optionsDir);
    return command;
}

int runOfferCommand(const OfferArguments& arguments, std::ostream& out, std::ostream& err) {
    const std::string& offerId = arguments.offerId;
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    const PackageKind kind = packageKindOf(arguments.kind, context);

    out << "Fetching the detail page of offer " << offerId << "\n";
    // The whole pipeline a run gives an item of this kind, without storing pictures.
    Options options;
    options.load(context.settings);
    RunInputs inputs;
    inputs.kind = kind;
    inputs.hosts = context.hosts;
    inputs.options = &options;
    const OfferHarvest harvested = harvestOffer(offerId, inputs);
    switch (harvested.outcome) {
        case OfferOutcome::Harvested:
            break;
        case OfferOutcome::NoPage:
            err << "No detail page for offer " << offerId
                << " (not a numeric offer id, or the marketplace did not answer).\n";
            return kExitNoInput;
        case OfferOutcome::SecurityCheck:
            err << "The marketplace answered with its security check. Log in and solve it in "
                   "the desktop program's login window, then try again.\n";
            return kExitNoInput;
        case OfferOutcome::StageFailed:
            err << "Offer " << offerId << ": " << harvested.reason << "; no package written.\n";
            return kExitNoInput;
        case OfferOutcome::NoTitle:
        case OfferOutcome::Stopped:  // nothing stops this command
            err << "The page of offer " << offerId
                << " has no title (offer removed, or not an offer page); no package written.\n";
            return kExitNoInput;
    }
    const ItemRecord& item = harvested.work.item;
    out << "Title: " << item.title << "\n";

    const std::string path = arguments.out.empty()
                                 ? defaultPackageFileName(kind, std::chrono::system_clock::now())
                                 : arguments.out;
    if (const Status written = writePackageFile(path, renderPackage(buildRow(item, kind), kind));
        !written) {
        err << "Could not write " << path << ": " << written.failure().message << "\n";
        return exitCodeOf(written.failure().kind);
    }
    out << "Wrote " << packageKindName(kind) << " package " << path << " with 1 item.\n";
    return kExitOk;
}

}  // namespace quobix::cli
