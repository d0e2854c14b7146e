// quobix-cli: the product's jobs without a window, for scripts, servers and CI.

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/process_memory.h"
#include "cli/cli_context.h"
#include "cli/collect_command.h"
#include "cli/harvest_command.h"
#include "cli/inspect_command.h"
#include "cli/offer_command.h"
#include "cli/usage_text.h"
#include "cli/watch_command.h"
#include "session/network_setup.h"

// An exception that leaves a command is a fault of the program: the runtime reports it and
// ends the process, which is what a script should see.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    // Before any thread exists.
    quobix::limitAllocatorArenas();
    const quobix::NetworkSetup network;
    const quobix::Utf8Console console;
    namespace cli = quobix::cli;
    const std::vector<std::string> arguments = quobix::commandLineArguments(argc, argv);

    CLI::App app("Quobix：把 1688 的宝贝复制成导入数据包，无需窗口。", "quobix-cli");
    cli::useChineseUsageTexts(app);
    app.set_version_flag("--version", "quobix-cli V" QUOBIX_VERSION, "显示版本号并退出");
    app.require_subcommand(1);
    cli::OfferArguments offer;
    cli::HarvestArguments harvest;
    cli::CollectArguments collect;
    cli::InspectArguments inspect;
    cli::WatchArguments watch;
    const CLI::App* collectCommand = cli::addCollectCommand(app, collect);
    const CLI::App* harvestCommand = cli::addHarvestCommand(app, harvest);
    const CLI::App* offerCommand = cli::addOfferCommand(app, offer);
    const CLI::App* inspectCommand = cli::addInspectCommand(app, inspect);
    const CLI::App* watchCommand = cli::addWatchCommand(app, watch);
    cli::nameCommandsGroup(app);
    cli::setExitCodeFooters(app);
    // What the parser would pass over or misname is named first, with the closest word.
    if (const auto unknown = cli::unknownWordsText(
            app, std::vector<std::string>(arguments.begin() + 1, arguments.end()))) {
        std::cerr << "quobix-cli：" << *unknown << "\n加 --help 查看用法。\n";
        return cli::kExitUsage;
    }
    try {
        // The parser takes its words last first.
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend() - 1));
    } catch (const CLI::ParseError& error) {
        // --help and --version print what they show and end well; every other parse error
        // is a usage error.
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
    if (watchCommand->parsed()) {
        return cli::runWatchCommand(watch, std::cout, std::cerr);
    }
    if (harvestCommand->parsed()) {
        return cli::runHarvestCommand(harvest, std::cout, std::cerr);
    }
    return cli::kExitUsage;
}
