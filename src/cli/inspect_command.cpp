#include "cli/inspect_command.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "collect/listing_offers.h"
#include "harvest/page/detail_page.h"
#include "harvest/page/page_inspection.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix::cli {
namespace {

// The page to inspect, or the exit code of why there is none (its reason written on `err`).
struct PageOrExit {
    std::string page;
    int exitCode = kExitOk;
};

PageOrExit savedPage(const std::string& file, std::ostream& err) {
    const Result<std::string> bytes = readFileContents(file);
    if (!bytes) {
        err << "Cannot read the page " << file << ": " << bytes.failure().message << "\n";
        return {{}, exitCodeOf(bytes.failure().kind)};
    }
    return {savedPageText(*bytes)};
}

// The offer's page from the detail host of the settings. An address is read for its offer
// id only: the page always comes from the configured host, whatever host the address names.
PageOrExit fetchedPage(const std::string& offer, const Hosts& hosts, std::ostream& err) {
    const std::string offerId = isAsciiDigits(offer) ? offer : offerIdOfAddress(offer, hosts);
    if (offerId.empty()) {
        err << "\"" << offer << "\" is neither an offer id nor an offer page's address.\n";
        return {{}, kExitNoInput};
    }
    const web::FetchedPage fetched = requestDetailPage(offerId, hosts);
    if (fetched.failure || fetched.text.empty()) {
        err << "No detail page for offer " << offerId << " ("
            << (fetched.failure ? fetched.failure->message : "the marketplace sent nothing")
            << ").\n";
        return {{}, kExitNoInput};
    }
    return {fetched.text};
}

}  // namespace

CLI::App* addInspectCommand(CLI::App& app, InspectArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "inspect",
        "show what the program reads from one offer page (layout, title, category, prices, "
        "stock, variants, pictures, description address, 1688 feature ids, and the values the "
        "page lacked) without harvesting it: no package, no list, no pictures are written");
    CLI::Option* offer =
        command
            ->add_option("OFFER", arguments.offer,
                         "the offer's id, or its page's address (only the id is taken from it: "
                         "the page comes from the detail host of the settings)")
            ->option_text("ID|ADDRESS");
    CLI::Option* page =
        command
            ->add_option("--page", arguments.pageFile,
                         "an offer page saved from a browser (UTF-8, or GBK/GB18030 by its meta "
                         "charset), read without any request")
            ->option_text("FILE");
    offer->excludes(page);
    command->add_flag("--json", arguments.json,
                      "print one JSON object (UTF-8, the values as the page writes them) instead "
                      "of labelled lines");
    addOptionsFolderOption(*command, arguments.optionsDir);
    command->callback([command, offer, page] {
        if (offer->count() == 0 && page->count() == 0) {
            throw CLI::RequiredError(command->get_name() +
                                     ": give an ID, an ADDRESS or --page FILE");
        }
    });
    return command;
}

int runInspectCommand(const InspectArguments& arguments, std::ostream& out, std::ostream& err) {
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    const CliContext& context = **opened;
    const PageOrExit source = arguments.pageFile.empty()
                                  ? fetchedPage(arguments.offer, context.hosts, err)
                                  : savedPage(arguments.pageFile, err);
    if (source.exitCode != kExitOk) {
        return source.exitCode;
    }
    if (isSecurityCheck(source.page, context.hosts)) {
        err << "The marketplace answered with its security check, not the offer page. Log in "
               "and solve it in the desktop program's login window, then try again.\n";
        return kExitNoInput;
    }
    const PageInspection inspection = inspectPage(source.page);
    if (!isOfferPage(inspection)) {
        err << "This is not an offer page: the program reads no title from it (the offer may be "
               "removed, or the page is another page of the marketplace).\n";
        return kExitNoInput;
    }
    out << (arguments.json ? inspectionJson(inspection) + "\n" : inspectionText(inspection));
    return kExitOk;
}

}  // namespace quobix::cli
