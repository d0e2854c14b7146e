/*
 * Registers the offer command and carries it out for a single ID. The run refuses an occupied
 * --out first, then opens the settings, harvests the offer with console versions of the log,
 * events and dialogs, and turns the result into messages and an exit code. That result is read in
 * stages: whether the run started, how the offer ended, and whether the package was written. Each
 * stage is meaningful only once the one before it has succeeded.
 */
#include "cli/offer_command.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "base/path_text.h"
#include "cli/cli_context.h"
#include "cli/console_run.h"
#include "cli/console_run_log.h"
#include "session/single_offer.h"
#include "shell/options.h"
#include "shell/wizard_options.h"

namespace quobix::cli {

CLI::App* addOfferCommand(CLI::App& app, OfferArguments& arguments) {
    CLI::App* command =
        app.add_subcommand("offer", "读取一个 1688 宝贝，写一个只有这一行的数据包文件");
    // The blank option text is not empty, so the help formatter prints it in place of the type
    // name and the required mark.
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
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file. The error_code form keeps a failed lookup from throwing.
    if (!arguments.out.empty() && !arguments.overwrite &&
        std::filesystem::exists(
            std::filesystem::symlink_status(pathOfUtf8(arguments.out), ignored))) {
        err << arguments.out << " 已经存在：加 --overwrite 替换它。\n";
        return kExitUsage;
    }
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    // Needs the opened context, since an empty --kind falls back to the kind in the settings.
    const PackageKind kind = packageKindOf(arguments.kind, context);

    out << "正在下载宝贝 " << offerId << " 的详情页\n" << std::flush;
    Options options;
    options.load(context.settings);
    // The log and the events write to the same stream, so they share one mutex; it is declared
    // first and therefore outlives both.
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    ConsoleEvents events(out, outMutex);
    ConsoleDialogs dialogs(err, WizardOptions{});
    // The seller has said to replace a file there (or there is none).
    dialogs.setExistingPackageAnswer(ExistingPackageAnswer::Overwrite);
    const SingleOfferResult harvested =
        harvestSingleOffer(SingleOfferSetup{.offerId = offerId,
                                            .packagePath = arguments.out,
                                            .kind = kind,
                                            .options = options,
                                            .wizard = WizardOptions{},
                                            .log = log,
                                            .events = events,
                                            .dialogs = dialogs,
                                            .hosts = context.hosts,
                                            .optionsDir = context.optionsDir});
    // This refusal gets its message here, with the way to resume; the other reasons for not
    // starting fall to the next test, which prints nothing.
    if (harvested.start == StartResult::UnfinishedRun) {
        err << "生成到 " << harvested.packagePath << " 的上一次没有完成（旁边有它的续传记录）；"
            << "请用 harvest --resume 继续，或换一个 --out。\n";
        return kExitNotStarted;
    }
    if (harvested.start != StartResult::Started) {
        return kExitNotStarted;  // the reason has been shown
    }
    // Held to the end of the function, so the closing messages cannot mix with output written
    // under the same mutex.
    std::lock_guard lock(outMutex);
    // Harvested alone leaves the switch; the other outcomes return. A new outcome needs its own
    // return here, or it would reach the code below that reads the finishing result.
    switch (harvested.outcome) {
        case OfferOutcome::Harvested:
            break;
        case OfferOutcome::SecurityCheck:
            err << "市场回答了安全验证。请在桌面程序的登录窗口登录并完成验证，然后再试。\n";
            return kExitNoInput;
        case OfferOutcome::NoTitle:
            err << "宝贝 " << offerId
                << " 的页面上没有标题（宝贝已下架，或不是宝贝页）；没有写数据包。\n";
            return kExitNoInput;
        case OfferOutcome::NoPage:
        case OfferOutcome::StageFailed:
        case OfferOutcome::Stopped:
            err << "宝贝 " << offerId << "：" << harvested.reason << "；没有写数据包。\n";
            return kExitNoInput;
    }
    out << "标题：" << harvested.title << "\n";
    // Dereferenced only after a harvested outcome. Its packagePath is the one to show, because
    // --out may have been empty.
    const FinishingResult& finishing = *harvested.finishing;
    if (!finishing.written) {
        err << "无法写入 " << finishing.packagePath << "：" << finishing.error << "\n";
        return kExitWriteFailed;
    }
    out << "已写入" << packageKindName(kind) << "数据包 " << finishing.packagePath
        << "，共 1 个宝贝。\n";
    return kExitOk;
}

}  // namespace quobix::cli
