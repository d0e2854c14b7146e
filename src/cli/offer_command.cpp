#include "cli/offer_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_context.h"
#include "harvest/run/single_offer.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "shell/options.h"

namespace quobix::cli {

CLI::App* addOfferCommand(CLI::App& app, OfferArguments& arguments) {
    CLI::App* command =
        app.add_subcommand("offer", "读取一个 1688 宝贝，写一个只有这一行的数据包文件");
    command->add_option("ID", arguments.offerId, "宝贝 ID")->required()->option_text(" ");
    addPackageKindOption(*command, arguments.kind);
    command->add_option("--out", arguments.out, "数据包文件（默认：一个新文件名）")
        ->option_text("FILE");
    command->add_flag("--overwrite", arguments.overwrite, "--out 处已有文件时：替换它");
    addOptionsFolderOption(*command, arguments.optionsDir);
    return command;
}

int runOfferCommand(const OfferArguments& arguments, std::ostream& out, std::ostream& err) {
    const std::string& offerId = arguments.offerId;
    // A file at --out is the seller's (a package of an earlier run, say): replaced only when
    // asked, and checked before anything is downloaded.
    std::error_code ignored;
    if (!arguments.out.empty() && !arguments.overwrite &&
        std::filesystem::exists(std::filesystem::symlink_status(arguments.out, ignored))) {
        err << arguments.out << " 已经存在：加 --overwrite 替换它。\n";
        return kExitUsage;
    }
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    const PackageKind kind = packageKindOf(arguments.kind, context);

    out << "正在下载宝贝 " << offerId << " 的详情页\n";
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
            err << "宝贝 " << offerId << " 没有详情页（ID 不是数字，或市场没有回答）。\n";
            return kExitNoInput;
        case OfferOutcome::SecurityCheck:
            err << "市场回答了安全验证。请在桌面程序的登录窗口登录并完成验证，然后再试。\n";
            return kExitNoInput;
        case OfferOutcome::StageFailed:
            err << "宝贝 " << offerId << "：" << harvested.reason << "；没有写数据包。\n";
            return kExitNoInput;
        case OfferOutcome::NoTitle:
        case OfferOutcome::Stopped:  // nothing stops this command
            err << "宝贝 " << offerId
                << " 的页面上没有标题（宝贝已下架，或不是宝贝页）；没有写数据包。\n";
            return kExitNoInput;
    }
    const ItemRecord& item = harvested.work.item;
    out << "标题：" << item.title << "\n";

    const std::string path = arguments.out.empty()
                                 ? defaultPackageFileName(kind, std::chrono::system_clock::now())
                                 : arguments.out;
    if (const Status written = writePackageFile(path, renderPackage({&item, 1}, kind)); !written) {
        err << "无法写入 " << path << "：" << written.failure().message << "\n";
        return exitCodeOf(written.failure().kind);
    }
    out << "已写入" << packageKindName(kind) << "数据包 " << path << "，共 1 个宝贝。\n";
    return kExitOk;
}

}  // namespace quobix::cli
