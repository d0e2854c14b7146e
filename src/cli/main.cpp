// quobix-cli: the product's jobs without a window, for scripts, servers and CI.

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/cli_context.h"
#include "cli/collect_command.h"
#include "cli/harvest_command.h"
#include "cli/inspect_command.h"
#include "cli/offer_command.h"
#include "cli/usage_text.h"
#include "session/network_setup.h"

namespace {

constexpr const char* kExitCodes =
    "退出码：0 完成（collect：至少添加了一行），2 用法错误（harvest：也包括 --list 与 --out "
    "是同一\n"
    "个文件，或 --out 处已有文件而没有给出 --append 或 --overwrite；offer：--out 处已有文件而没有\n"
    "给出 --overwrite），3 宝贝页上没有宝贝、收集的\n"
    "地址没有得到任何一行，或宝贝列表文件缺失或有误，4 文件没有写成（collect：也包括列表正被生成\n"
    "使用），5 没有开始生成（也包括有未完成的生成而没有给出 --resume，或列表被另一个命令占用），\n"
    "6 没有一个宝贝成功（不写数据包；--out 处已有的文件保持原样），7 设置文件存在但无法读取";

}  // namespace

// An exception that leaves a command is a fault of the program: the runtime reports it and
// ends the process, which is what a script should see.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    // Before any thread that makes requests exists.
    const quobix::NetworkSetup network;
    namespace cli = quobix::cli;

    CLI::App app("Quobix：把 1688 的宝贝复制成导入数据包，无需窗口。", "quobix-cli");
    cli::useChineseUsageTexts(app);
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
    cli::nameCommandsGroup(app);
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
