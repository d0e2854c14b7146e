// quobix-cli: the product's jobs without a window, for scripts, servers and CI.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/harvest_command.h"
#include "cli/offer_command.h"
#include "shell/settings_file.h"
#include "web/curl_global.h"

namespace {

constexpr const char* kUsage =
    "usage: quobix-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  offer ID [--kind 4|5] [--out FILE] [--options DIR]\n"
    "      read one 1688 offer and write a package file with its row\n"
    "  harvest --list FILE --out PACKAGE [--kind 4|5] [--options DIR] [WIZARD OPTIONS]\n"
    "          [DESCRIPTION OPTIONS]\n"
    "      harvest every row of an item list file into a package file with five workers;\n"
    "      the Run log goes to standard output, the rows that failed go back to FILE.\n"
    "      Ctrl-C stops the run and packages the items done so far.\n"
    "      WIZARD OPTIONS: --remove-brand --brand-other --hidden-link --swap-pictures\n"
    "      --price \"OP NUMBER\" (OP one of 加 减 乘 除, e.g. \"乘 1.2\") --round yuan\n"
    "      DESCRIPTION OPTIONS (over the settings file): --mobile-description (mobile\n"
    "      description from the stored description pictures), --links keep|remove|\n"
    "      replace=ADDRESS (links in descriptions kept, removed, or all pointed at ADDRESS)\n"
    "\n"
    "--kind 5 writes a Taobao Assistant 5.x package, --kind 4 a 商机助理 package; the default\n"
    "is the package kind of the settings file. --options DIR names the options folder.\n"
    "\n"
    "exit codes: 0 package written, 2 usage error, 3 no item on the offer's page or a missing\n"
    "or bad list file, 4 package not written, 5 harvest run not started, 6 harvest in which\n"
    "no item succeeded (no package written; an existing file at --out is left as it was),\n"
    "7 the settings file is there but cannot be read\n";

}  // namespace

int main(int argc, char** argv) {
    // Before any thread that makes requests exists.
    const quobix::web::CurlGlobal curl;
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words.front() == "--help" || words.front() == "-h" ||
        words.front() == "help") {
        std::cout << kUsage;
        return words.empty() ? 2 : 0;
    }
    const std::string command = words.front();
    words.erase(words.begin());
    try {
        if (command == "offer") {
            return quobix::cli::runOfferCommand(words, std::cout, std::cerr);
        }
        if (command == "harvest") {
            return quobix::cli::runHarvestCommand(words, std::cout, std::cerr);
        }
    } catch (const quobix::SettingsFileUnreadable& error) {
        std::cerr << "quobix-cli: " << error.what()
                  << ". Repair or remove it; the built-in hosts are not used in its place.\n";
        return quobix::cli::kExitSettingsUnreadable;
    }
    std::cerr << "unknown command \"" << command << "\"\n" << kUsage;
    return 2;
}
