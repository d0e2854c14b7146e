#include "cli/offer_command.h"

#include <chrono>
#include <ostream>

#include "cli/cli_context.h"
#include "harvest/detail_page.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "package/package_row.h"

namespace quobix::cli {

int runOfferCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    const Arguments arguments(words, {"kind", "out", "options"}, {});
    if (!arguments.ok() || arguments.positional().size() != 1) {
        err << (arguments.ok() ? "" : arguments.error() + "\n")
            << "usage: quobix-cli offer ID [--kind 4|5] [--out FILE] [--options DIR]\n";
        return kExitUsage;
    }
    const std::string& offerId = arguments.positional().front();
    CliContext context(arguments, out, err);
    const auto kind = packageKindOf(arguments, context);
    if (!kind) {
        return kExitUsage;
    }

    out << "Fetching the detail page of offer " << offerId << "\n";
    const std::string page = fetchDetailPage(offerId, context.hosts);
    if (page.empty()) {
        err << "No detail page for offer " << offerId
            << " (not a numeric offer id, or the marketplace did not answer).\n";
        return kExitNoInput;
    }
    if (isSecurityCheck(page, context.hosts)) {
        err << "The marketplace answered with its security check. Log in and solve it in the "
               "desktop program's login window, then try again.\n";
        return kExitNoInput;
    }

    ItemRecord item;
    item.offerId = offerId;
    extractBasicValues(page, *kind, item);
    if (item.title.empty()) {
        err << "The page of offer " << offerId
            << " has no title (offer removed, or not an offer page); no package written.\n";
        return kExitNoInput;
    }
    out << "Title: " << item.title << "\n";

    const std::string path = arguments.value("out").value_or(
        defaultPackageFileName(*kind, std::chrono::system_clock::now()));
    std::string error;
    if (!writePackageFile(path, renderPackage(buildRow(item, *kind), *kind), error)) {
        err << "Could not write " << path << ": " << error << "\n";
        return kExitWriteFailed;
    }
    out << "Wrote " << packageKindName(*kind) << " package " << path << " with 1 item.\n";
    return kExitOk;
}

}  // namespace quobix::cli
