// quobix-cli: the product's jobs without a window, for scripts, servers and CI.

#include <iostream>
#include <string>
#include <vector>

#include "cli/offer_command.h"

namespace {

constexpr const char* kUsage =
    "usage: quobix-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  offer ID [--kind 4|5] [--out FILE] [--options DIR]\n"
    "      read one 1688 offer and write a package file with its row\n"
    "\n"
    "--kind 5 writes a Taobao Assistant 5.x package, --kind 4 a 商机助理 package; the default\n"
    "is the package kind of the settings file. --options DIR names the options folder.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words.front() == "--help" || words.front() == "-h" ||
        words.front() == "help") {
        std::cout << kUsage;
        return words.empty() ? 2 : 0;
    }
    const std::string command = words.front();
    words.erase(words.begin());
    if (command == "offer") {
        return quobix::cli::runOfferCommand(words, std::cout, std::cerr);
    }
    std::cerr << "unknown command \"" << command << "\"\n" << kUsage;
    return 2;
}
