#include "cli/harvest_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "base/path_text.h"
#include "base/stop_request.h"
#include "cli/cli_context.h"
#include "cli/console_progress.h"
#include "cli/console_run.h"
#include "cli/console_run_log.h"
#include "session/brand_words.h"
#include "session/harvests.h"
#include "session/item_rows.h"
#include "session/list_file.h"
#include "session/package_target.h"
#include "session/run_choices.h"
#include "session/summary_text.h"
#include "shell/desktop_folder.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"

namespace quobix::cli {
namespace {

void refuseUnansweredPackage(const std::string& packagePath, std::ostream& err) {
    err << packagePath
        << " 已经存在：加 --append 把本次的宝贝追加进去，或加 --overwrite 替换它。\n";
}

// Refuses, before any request, a package path that would destroy the list or a package
// already there without being asked to (at a resume, `askedAtResume` defers that question
// to the journal: one the resumed run wrote itself asks nothing); sets the dialogs' answer
// to the file's question. Returns the exit code of a refusal.
std::optional<int> checkPackagePath(const HarvestArguments& arguments,
                                    const std::string& packagePath, const CliContext& context,
                                    ConsoleDialogs& dialogs, bool& askedAtResume,
                                    std::ostream& err) {
    const ExistingPackageAnswer told = arguments.append      ? ExistingPackageAnswer::Append
                                       : arguments.overwrite ? ExistingPackageAnswer::Overwrite
                                                             : ExistingPackageAnswer::Cancel;
    const PackageTarget target = checkPackageTarget(
        packagePath, pathOfUtf8(arguments.list), context.optionsDir, context.cookies.file(), told);
    switch (target.problem) {
        case PackageTargetProblem::None:
            dialogs.setExistingPackageAnswer(target.answer);
            return std::nullopt;
        case PackageTargetProblem::OwnFile:
            err << "--out " << packagePath << " 是本次生成自己要用的" << target.reason
                << "：数据包会覆盖它。请给数据包另一个文件。\n";
            break;
        case PackageTargetProblem::Unreadable:
            err << "--out " << packagePath << " 无法写入：" << target.reason << "。\n";
            break;
        case PackageTargetProblem::ExistsUnanswered:
            // A resume learns only from the journal whether the file is the run's own.
            if (arguments.resume) {
                askedAtResume = true;
                return std::nullopt;
            }
            refuseUnansweredPackage(packagePath, err);
            break;
    }
    return kExitUsage;
}

// The options for long runs: pacing, waiting out the marketplace's check, incomplete rows and
// the pages kept for a report. Each goes over the settings file for this run only.
void addLongRunOptions(CLI::App& command, HarvestArguments& arguments) {
    command
        .add_option("--pace", arguments.pace,
                    "所有线程向市场发出的两个页面请求之间至少相隔 MS 毫秒，另加少许随机间隔；"
                    "图片不受限制；0：网络允许多快就多快")
        ->check(CLI::Range(0, kMaxPaceMilliseconds))
        ->option_text("MS");
    command
        .add_option("--check-wait", arguments.checkWait,
                    "宝贝遇到市场的安全验证或验证码拦截时，所有线程等待 SECONDS 秒（本次生成中"
                    "每再遇到一次加倍）后重试该宝贝；等待 8 次后停止生成并把已完成的写入数据包；"
                    "0：这样的宝贝算失败")
        ->check(CLI::Range(0, kMaxCheckWaitSeconds))
        ->option_text("SECONDS");
    command
        .add_option("--keep-pages", arguments.keepPages,
                    "把不完整、失败或遇到验证的宝贝的详情页各存一份到 DIR（只有本人可读），"
                    "可随问题报告一起发送")
        ->option_text("DIR");
    command
        .add_option(
            "--picture-root", arguments.pictureRoot,
            "描述图片的 file:/// 地址写成图片文件夹在导入数据包的电脑上所在的 DIR 之下"
            "（例如 C:\\Users\\我\\Desktop\\aliT…），文件夹里的结构不变；不给出时写本机的路径")
        ->option_text("DIR");
    command
        .add_option("--incomplete", arguments.incomplete,
                    "缺少价格、主图、库存或类目的宝贝：写入数据包（package），或作为失败留在列表中"
                    "（fail）")
        ->check(CLI::IsMember({"package", "fail"}))
        ->option_text("package|fail");
    command.add_flag("--skip-copied", arguments.skipCopied,
                     "货源目录中已复制过的宝贝不再生成（留在列表中，汇总中计数）");
}

// The long-run flags over the options loaded from the settings file.
void applyLongRunOptions(const HarvestArguments& arguments, Options& options) {
    if (arguments.pace >= 0) {
        options.setPaceMilliseconds(arguments.pace);
    }
    if (arguments.checkWait >= 0) {
        options.setCheckWaitSeconds(arguments.checkWait);
    }
    if (!arguments.keepPages.empty()) {
        options.setKeepPagesFolder(arguments.keepPages);
    }
    if (!arguments.incomplete.empty()) {
        options.setIncompleteToPackage(arguments.incomplete == "package");
    }
    if (!arguments.pictureRoot.empty()) {
        options.setPictureAddressRoot(arguments.pictureRoot);
    }
    if (arguments.skipCopied) {
        options.setSkipCopied(true);
    }
}

}  // namespace

CLI::App* addHarvestCommand(CLI::App& app, HarvestArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "harvest",
        "用五个线程把宝贝列表文件的每一行生成到数据包文件；运行日志输出到标准输出，失败的行"
        "写回列表文件。Ctrl-C 停止生成，并把已完成的宝贝写入数据包。");
    command->add_option("--list", arguments.list, "宝贝列表文件（与“导出列表”写出的格式相同）")
        ->required()
        ->option_text("FILE");
    command->add_option("--out", arguments.out, "数据包文件")->required()->option_text("PACKAGE");
    addPackageKindOption(*command, arguments.flags.kind);
    addOptionsFolderOption(*command, arguments.optionsDir);
    command->add_flag("--remove-brand", arguments.flags.removeBrand, "去掉标题中的品牌词和违禁词");
    command->add_flag("--brand-other", arguments.flags.brandOther, "品牌填“other/其他”");
    command->add_flag("--hidden-link", arguments.flags.hiddenLink, "加一个指向原宝贝的隐藏链接");
    command->add_flag("--swap-pictures", arguments.flags.swapPictures, "交换第 1 和第 3 张主图");
    command
        ->add_option("--price", arguments.flags.price,
                     "调整价格：运算符 加、减、乘 或 除 加一个数，如“乘 1.2”")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Only whether it reads: the rounding does not change that.
                const Result<PriceRule> rule = priceRuleOfLine(text, PriceRounding::Cents);
                return rule ? std::string() : rule.failure().message;
            },
            "OP NUMBER"))
        ->option_text("\"OP NUMBER\"");
    command
        ->add_option("--round", arguments.flags.round, "yuan：元以下四舍五入；cent：保留两位小数")
        ->check(CLI::IsMember({"yuan", "cent"}))
        ->option_text("yuan|cent");
    command->add_flag("--description-pictures", arguments.flags.descriptionPictures,
                      "把描述图片存在数据包旁边，描述指向这些图片（优先于设置文件）");
    command->add_flag("--mobile-description", arguments.flags.mobileDescription,
                      "用存下的描述图片生成手机描述（优先于设置文件）");
    command
        ->add_option("--links", arguments.flags.links,
                     "描述中的链接：保留、去掉（留下文字）或全部指向 ADDRESS（优先于设置文件）")
        ->check(CLI::Validator([](std::string& text) { return linksRefusal(text); },
                               "keep|remove|replace=ADDRESS"))
        ->option_text("keep|remove|replace=ADDRESS");
    addLongRunOptions(*command, arguments);
    command->add_flag("--resume", arguments.resume,
                      "继续一次中断（被终止、崩溃）的生成到 --out，作为同一次生成：数据包类型、"
                      "向导选项和描述选项都取自数据包旁的续传记录（PACKAGE.journal），与之不符的"
                      "选项会被拒绝；续传记录中列表仍有的宝贝不再下载，数据包按列表的顺序含有它们"
                      "和其余宝贝");
    CLI::Option* append = command->add_flag(
        "--append", arguments.append,
        "--out 处已有数据包时：本次的宝贝接在它原有的宝贝之后（须为同一类型的数据包；只保留"
        "它的表头）");
    command
        ->add_flag("--overwrite", arguments.overwrite, "--out 处已有数据包时：用本次的宝贝替换它")
        ->excludes(append);
    return command;
}

int runHarvestCommand(const HarvestArguments& arguments, std::ostream& out, std::ostream& err) {
    // A 商机助理 run shows no wizard but honours the options all the same.
    const Result<WizardOptions> wizard = wizardOptionsOf(arguments.flags);
    if (!wizard) {
        err << wizard.failure().message << "\n";
        return kExitUsage;
    }

    const std::filesystem::path listFile = pathOfUtf8(arguments.list);
    if (const std::optional<Failure> refusal = listFileRefusal(listFile)) {
        return stopOn(err, *refusal);
    }
    // Held until the command ends: no collect appends to the list while the run takes rows
    // out of it.
    const Result<std::unique_ptr<HarvestListFile>> held =
        HarvestListFile::open(listFile, kListLockWait);
    if (!held) {
        const int code = stopOn(err, held.failure());
        return held.failure().kind == FailureKind::Unwritable ? kExitNotStarted : code;
    }
    const HarvestListFile& listRead = **held;

    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    const PackageKind kind = packageKindOf(arguments.flags.kind, context);
    Options options;
    options.load(context.settings);
    // The command line uses the cookies it has; it opens no login window.
    options.setLoginWindowOnce(true);
    // The description flags override the settings file for this run only.
    applyDescriptionFlags(arguments.flags, options);
    applyLongRunOptions(arguments, options);

    ItemList list;
    std::mutex outMutex;
    ConsoleProgress progress(err, outMutex, isTerminal(err));
    ConsoleRunLog log(out, outMutex, &progress);
    ConsoleEvents events(out, outMutex, &progress);
    ConsoleDialogs dialogs(err, *wizard);
    bool listWritten = true;
    const auto saveList = [&] {
        const Status written = listRead.writeBack(list);
        if (!written) {
            err << written.failure().message << "\n";
        }
        listWritten = written.ok();
        return listWritten;
    };
    // A resumed run is the same run: its kind and every choice come from its journal, and an
    // option that says otherwise is a mistake, not a new choice.
    std::string packagePath;
    bool packageAskedAtResume = false;
    const auto resumeCheck = [&](const RunChoices* earlier, bool packageIsTheRunsOwn) {
        if (packageAskedAtResume && !packageIsTheRunsOwn) {
            refuseUnansweredPackage(packagePath, err);
            return false;
        }
        if (earlier == nullptr) {
            std::lock_guard lock(outMutex);
            out << "没有生成到 " << arguments.out << " 的未完成记录：生成整个列表。\n"
                << std::flush;
            return true;
        }
        if (const auto contradicted = contradictedChoice(arguments.flags, *wizard, *earlier)) {
            err << contradicted.value() << " 与生成到 " << arguments.out
                << " 的未完成记录不符，它开始时的选项是：" << runChoicesSummary(*earlier)
                << "。\n续传沿用开始时的选项；请去掉这个选项。\n";
            return false;
        }
        return true;
    };
    const std::unique_ptr<Harvests> harvests =
        openHarvests(HarvestSessionSetup{.list = list,
                                         .options = options,
                                         .wizard = *wizard,
                                         .log = log,
                                         .events = events,
                                         .dialogs = dialogs,
                                         .hosts = context.hosts,
                                         .desktop = desktopFolder(),
                                         .securityCheck = SecurityCheckPolicy::FailItem,
                                         .packageKind = kind,
                                         .optionsDir = context.optionsDir,
                                         .saveList = saveList,
                                         .resumeCheck = resumeCheck});
    Harvests& session = *harvests;
    // Filled once the session watches it, so that the offers copied before are named.
    list.append(listRead.rows());

    session.choosePackageFile(arguments.out);
    if (session.state().savePathIsDefault()) {
        return kExitUsage;  // the refusal has been shown
    }
    packagePath = session.state().savePath();
    if (const std::optional<int> refused =
            checkPackagePath(arguments, packagePath, context, dialogs, packageAskedAtResume, err)) {
        return *refused;
    }

    // Before Ctrl-C means "package what is done": while the maker's list is still coming,
    // there is nothing done to package.
    session.setBrandWords(fetchBrandWords(context.hosts));

    StopRequests signals;
    const StartResult started =
        session.startRun(arguments.resume ? RunStart::Resume : RunStart::Fresh);
    if (started == StartResult::UnfinishedRun) {
        err << "生成到 " << arguments.out << " 的上一次没有完成；已完成的宝贝记在 "
            << utf8Of(session.unfinishedRunJournal())
            << "。加 --resume 继续，或删除该文件重新生成全部。\n";
        return kExitNotStarted;
    }
    if (started == StartResult::PackageKept || started == StartResult::ResumeRefused) {
        return kExitUsage;  // the reason has been shown
    }
    if (started != StartResult::Started) {
        return kExitNotStarted;  // the reason has been shown
    }
    bool stopping = false;
    while (!session.waitUntilIdle(std::chrono::milliseconds(100))) {
        if (signals.raised() && !stopping) {
            stopping = true;
            {
                std::lock_guard lock(outMutex);
                out << "正在停止：已完成的宝贝写入数据包。\n" << std::flush;
            }
            session.stop(StopMode::Package);
        }
    }

    // The finishing wrote the list file back (saveList) once the package was written.
    const auto finishing = session.lastFinishing();
    if (finishing) {
        std::lock_guard lock(outMutex);
        out << summaryItemLines(finishing->summary);
    }
    // A run a full disk stopped exits 4 whatever else went wrong: the seller has to free
    // space before anything else helps, even when no item had succeeded by then.
    const bool stoppedForSpace = finishing && !finishing->summary.stopReason.empty();
    if (!finishing || !finishing->written) {
        err << "没有写数据包" << (finishing ? "：" + finishing->error : std::string("。")) << "\n";
        if (stoppedForSpace) {
            err << "生成提前停止：" << finishing->summary.stopReason << "\n";
            return kExitWriteFailed;
        }
        // With no item harvested the finishing leaves --out as it was.
        return finishing && finishing->summary.successes == 0 ? kExitNothingHarvested
                                                              : kExitWriteFailed;
    }
    {
        std::lock_guard lock(outMutex);
        const std::string items = std::to_string(finishing->summary.total) + " 个宝贝中成功 " +
                                  std::to_string(finishing->summary.successes) + " 个";
        if (arguments.append) {
            out << "已追加到" << packageKindName(finishing->kind) << "数据包 "
                << finishing->packagePath << "，" << items;
        } else {
            out << "已写入" << packageKindName(finishing->kind) << "数据包 "
                << finishing->packagePath << "，" << items;
        }
        out << "；" << utf8Of(listFile) << " 中还剩 " << list.rowCount() << " 行。\n";
    }
    if (stoppedForSpace) {
        // Written, but not the whole list: a file could not be written for lack of space.
        err << "生成提前停止：" << finishing->summary.stopReason << "\n";
        return kExitWriteFailed;
    }
    // The journal stays beside the package: --resume writes both again.
    return listWritten ? kExitOk : kExitWriteFailed;
}

}  // namespace quobix::cli
