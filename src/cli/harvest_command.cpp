#include "cli/harvest_command.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_lock.h"
#include "cli/cli_context.h"
#include "cli/console_run_log.h"
#include "cli/list_file.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "harvest/taobao/brand_word_list.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "session/harvest_session.h"
#include "session/run_choices.h"
#include "session/run_files.h"
#include "session/summary_text.h"
#include "shell/desktop_folder.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"
#include "text/strings.h"

namespace quobix::cli {
namespace {

// Set by the signal handler, read by the main thread: the handler does nothing else. The
// signal may arrive on any of the process's threads, so a volatile flag would be a data race;
// a lock-free atomic is safe in a handler and across threads alike.
std::atomic<bool> g_stopSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onStopSignal(int) {
    g_stopSignal.store(true);
}

// SIGINT and SIGTERM stop the run for as long as it goes; the previous handlers come back.
class StopSignals {
public:
    StopSignals() {
        g_stopSignal.store(false);
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool raised() const { return g_stopSignal.load(); }

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

class ConsoleEvents : public RunEvents {
public:
    ConsoleEvents(std::ostream& out, std::mutex& outMutex) : m_out(out), m_outMutex(outMutex) {}

    void summary(const RunSummary& summary) override {
        std::lock_guard lock(m_outMutex);
        m_out << replaceAll(summaryText(summary), "\r\n", "\n") << "\n" << std::flush;
    }

private:
    std::ostream& m_out;
    std::mutex& m_outMutex;
};

// No window to open: messages go to standard error, the wizard's answer is the flags, and
// the login window is never asked for (the run starts with it ticked as shown once).
class ConsoleDialogs : public RunDialogs {
public:
    ConsoleDialogs(std::ostream& err, const WizardOptions& flags) : m_err(err), m_flags(flags) {}

    void showMessage(const UserMessage& message) override {
        m_err << message.title << " " << message.text << "\n";
    }
    void openLoginWindow(const std::string&) override {}
    std::optional<WizardOptions> openWizard(const WizardOptions&) override { return m_flags; }
    StopAnswer askStop(const UserMessage&, StopQuestionWithdrawal&) override {
        return StopAnswer::Yes;
    }
    // Answered by --append and --overwrite, checked before the run starts.
    ExistingPackageAnswer askExistingPackage(const UserMessage&) override { return m_existing; }

    void setExistingPackageAnswer(ExistingPackageAnswer answer) { m_existing = answer; }

private:
    std::ostream& m_err;
    WizardOptions m_flags;
    ExistingPackageAnswer m_existing = ExistingPackageAnswer::Cancel;
};

PriceRounding roundingOf(const std::string& round) {
    return round == "yuan" ? PriceRounding::Yuan : PriceRounding::Cents;
}

// The wizard's choices as the flags give them; --price is read, and refused with the
// seller's words, as the desktop wizard reads its number box.
Result<WizardOptions> wizardOptionsOf(const HarvestArguments& arguments) {
    WizardOptions options;
    options.removeBrandWords = arguments.removeBrand;
    options.brandToOther = arguments.brandOther;
    options.hiddenSourceLink = arguments.hiddenLink;
    options.swapPictures1And3 = arguments.swapPictures;
    if (!arguments.price.empty()) {
        Result<PriceRule> rule = priceRuleOfLine(arguments.price, roundingOf(arguments.round));
        if (!rule) {
            return Failure{FailureKind::Invalid,
                           "--price “" + arguments.price + "”：" + rule.failure().message};
        }
        options.priceAdjustment = true;
        options.priceRule = *rule;
    }
    return options;
}

constexpr std::string_view kReplacePrefix = "replace=";

// --links as a Hyperlink mode and, for "replace=ADDRESS", the Replacement link.
std::pair<HyperlinkMode, std::string> linkModeOf(const std::string& text) {
    if (text == "keep") {
        return {HyperlinkMode::Keep, std::string()};
    }
    if (text == "remove") {
        return {HyperlinkMode::Remove, std::string()};
    }
    return {HyperlinkMode::Replace, text.substr(kReplacePrefix.size())};
}

// How long a harvest waits for a collect that is writing the list file to finish.
constexpr std::chrono::seconds kListLockWait{10};

// The first choice option among `arguments` (whose wizard choices are `given`) that says
// otherwise than the unfinished run's `choices`, as typed; std::nullopt when every one given
// agrees. An option left out agrees.
std::optional<std::string> contradictedChoice(const HarvestArguments& arguments,
                                              const WizardOptions& given,
                                              const RunChoices& choices) {
    if (const auto kind = parsePackageKind(arguments.kind); kind && *kind != choices.kind) {
        return "--kind " + arguments.kind;
    }
    const WizardOptions& wizard = choices.wizard;
    const std::pair<bool, bool> flags[] = {
        {arguments.removeBrand, wizard.removeBrandWords},
        {arguments.brandOther, wizard.brandToOther},
        {arguments.hiddenLink, wizard.hiddenSourceLink},
        {arguments.swapPictures, wizard.swapPictures1And3},
        {arguments.descriptionPictures, choices.options.downloadDescriptionPictures},
        {arguments.mobileDescription, choices.options.makeMobileDescription},
    };
    const char* flagNames[] = {"--remove-brand",  "--brand-other",          "--hidden-link",
                               "--swap-pictures", "--description-pictures", "--mobile-description"};
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        if (flags[i].first && !flags[i].second) {
            return std::string(flagNames[i]);
        }
    }
    const std::optional<PriceRule> rule = wizard.priceRuleInForce();
    if (const std::optional<PriceRule> givenRule = given.priceRuleInForce()) {
        if (!rule || rule->operation != givenRule->operation ||
            rule->operand != givenRule->operand) {
            return "--price \"" + arguments.price + "\"";
        }
    }
    if (!arguments.round.empty() && rule && rule->rounding != roundingOf(arguments.round)) {
        return "--round " + arguments.round;
    }
    if (!arguments.links.empty()) {
        const auto [mode, link] = linkModeOf(arguments.links);
        if (mode != choices.options.hyperlinkMode ||
            (mode == HyperlinkMode::Replace && link != choices.options.replacementLink)) {
            return "--links " + arguments.links;
        }
    }
    return std::nullopt;
}

// The list file as it is now, less the lines of the rows the run harvested; every other line
// stays byte for byte: the rows that failed, were never reached or have no ID, and lines
// another writer added during the run. The harvest holds the list file, but an editor does
// not ask.
Status writeListBack(const ItemListFileRead& atStart, const ItemList& list,
                     const std::string& file) {
    const std::vector<ItemRow> taken = takenItemRows(atStart.itemRows(), list.rows());
    if (taken.empty()) {
        return Done{};  // nothing was taken out: the file stays untouched
    }
    Result<ItemListFileRead> now = readItemListFile(file);
    if (!now && now.failure().kind != FailureKind::Missing) {
        return Failure{FailureKind::Unwritable,
                       "无法写回列表文件 " + file + "：" + now.failure().message};
    }
    // A list removed during the run comes back with the rows left.
    return writeListFile(file, itemListFileWithout(now ? *now : atStart, taken));
}

// Refuses, before any request, a package path that would destroy the list or a package
// already there without being asked to; sets the dialogs' answer to the file's question.
// Returns the exit code of a refusal.
std::optional<int> checkPackagePath(const HarvestArguments& arguments,
                                    const std::string& packagePath, const CliContext& context,
                                    ConsoleDialogs& dialogs, std::ostream& err) {
    const std::filesystem::path package = packageFile(packagePath);
    if (const auto ownFile =
            runFileNamedBy(package, arguments.list, context.optionsDir, context.cookies.file())) {
        err << "--out " << package.string() << " 是本次生成自己要用的" << *ownFile
            << "：数据包会覆盖它。请给数据包另一个文件。\n";
        return kExitUsage;
    }
    const Result<PackageKind> existing = packageFileKind(packagePath);
    if (!existing && existing.failure().kind == FailureKind::Missing) {
        return std::nullopt;
    }
    if (!existing && existing.failure().kind == FailureKind::Unreadable) {
        err << "--out " << package.string() << " 无法写入：" << existing.failure().message
            << "。\n";
        return kExitUsage;
    }
    if (!arguments.append && !arguments.overwrite) {
        err << package.string()
            << " 已经存在：加 --append 把本次的宝贝追加进去，或加 --overwrite 替换它。\n";
        return kExitUsage;
    }
    dialogs.setExistingPackageAnswer(arguments.append ? ExistingPackageAnswer::Append
                                                      : ExistingPackageAnswer::Overwrite);
    return std::nullopt;
}

// --append to a file that is not a package of the run's kind is refused.
std::optional<int> checkAppendKind(const HarvestArguments& arguments,
                                   const std::string& packagePath, PackageKind kind,
                                   std::ostream& err) {
    if (!arguments.append) {
        return std::nullopt;
    }
    const Result<PackageKind> existing = packageFileKind(packagePath);
    if (!existing && existing.failure().kind == FailureKind::Missing) {
        return std::nullopt;
    }
    if (!existing || *existing != kind) {
        err << "--append：" << packageFile(packagePath).string() << " 不是" << packageKindName(kind)
            << "数据包，本次的宝贝不能追加进去。请给另一个 --out。\n";
        return kExitUsage;
    }
    return std::nullopt;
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
        .add_option("--incomplete", arguments.incomplete,
                    "缺少价格、主图、库存或类目的宝贝：写入数据包（package），或作为失败留在列表中"
                    "（fail）")
        ->check(CLI::IsMember({"package", "fail"}))
        ->option_text("package|fail");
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
    addPackageKindOption(*command, arguments.kind);
    addOptionsFolderOption(*command, arguments.optionsDir);
    command->add_flag("--remove-brand", arguments.removeBrand, "去掉标题中的品牌词和违禁词");
    command->add_flag("--brand-other", arguments.brandOther, "品牌填“other/其他”");
    command->add_flag("--hidden-link", arguments.hiddenLink, "加一个指向原宝贝的隐藏链接");
    command->add_flag("--swap-pictures", arguments.swapPictures, "交换第 1 和第 3 张主图");
    command
        ->add_option("--price", arguments.price,
                     "调整价格：运算符 加、减、乘 或 除 加一个数，如“乘 1.2”")
        ->check(CLI::Validator(
            [](std::string& text) {
                // Only whether it reads: the rounding does not change that.
                const Result<PriceRule> rule = priceRuleOfLine(text, PriceRounding::Cents);
                return rule ? std::string() : rule.failure().message;
            },
            "OP NUMBER"))
        ->option_text("\"OP NUMBER\"");
    command->add_option("--round", arguments.round, "yuan：元以下四舍五入；cent：保留两位小数")
        ->check(CLI::IsMember({"yuan", "cent"}))
        ->option_text("yuan|cent");
    command->add_flag("--description-pictures", arguments.descriptionPictures,
                      "把描述图片存在数据包旁边，描述指向这些图片（优先于设置文件）");
    command->add_flag("--mobile-description", arguments.mobileDescription,
                      "用存下的描述图片生成手机描述（优先于设置文件）");
    command
        ->add_option("--links", arguments.links,
                     "描述中的链接：保留、去掉（留下文字）或全部指向 ADDRESS（优先于设置文件）")
        ->check(CLI::Validator(
            [](std::string& text) {
                const bool replace =
                    startsWith(text, kReplacePrefix) && text.size() > kReplacePrefix.size();
                return text == "keep" || text == "remove" || replace
                           ? std::string()
                           : "须为 keep、remove 或 replace=ADDRESS（ADDRESS 不能为空），不是“" +
                                 text + "”";
            },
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
    const Result<WizardOptions> wizard = wizardOptionsOf(arguments);
    if (!wizard) {
        err << wizard.failure().message << "\n";
        return kExitUsage;
    }

    const std::string& listFile = arguments.list;
    if (const std::optional<Failure> refusal = listFolderRefusal(listFile)) {
        return stopOn(err, *refusal);
    }
    // Held until the command ends: no collect appends to the list while the run takes rows
    // out of it.
    const Result<FileLock> listLock = FileLock::acquire(listFile, kListLockWait);
    if (!listLock) {
        if (listLock.failure().kind == FailureKind::Unwritable) {
            err << "列表文件 " << listFile
                << " 正被另一个命令使用（生成或收集）；请等它结束后再运行。\n";
        } else {
            err << listLock.failure().message << "。\n";
        }
        return kExitNotStarted;
    }
    const Result<ItemListFileRead> listRead =
        readListFile(listFile, EmptyList::Refused, kMaxRunItems);
    if (!listRead) {
        return stopOn(err, listRead.failure());
    }

    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    const PackageKind kind = packageKindOf(arguments.kind, context);
    Options options;
    options.load(context.settings);
    // The command line uses the cookies it has; it opens no login window.
    options.setLoginWindowOnce(true);
    // The description flags override the settings file for this run only.
    if (arguments.descriptionPictures) {
        options.setDownloadDescriptionPictures(true);
    }
    if (arguments.mobileDescription) {
        options.setMakeMobileDescription(true);
    }
    if (!arguments.links.empty()) {
        const auto [mode, link] = linkModeOf(arguments.links);
        options.setHyperlinkMode(mode);
        if (mode == HyperlinkMode::Replace) {
            options.setReplacementLink(link);
        }
    }

    applyLongRunOptions(arguments, options);

    ItemList list;
    list.append(listRead->itemRows());
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    ConsoleEvents events(out, outMutex);
    ConsoleDialogs dialogs(err, *wizard);
    bool listWritten = true;
    const auto saveList = [&] {
        const Status written = writeListBack(*listRead, list, listFile);
        if (!written) {
            err << written.failure().message << "\n";
        }
        listWritten = written.ok();
        return listWritten;
    };
    HarvestSession session(
        HarvestSessionSetup{list, options, *wizard, log, events, dialogs, context.hosts,
                            desktopFolder(), SecurityCheckPolicy::FailItem, kind,
                            /*writeEmptyPackage=*/false, context.optionsDir, saveList});

    session.choosePackageFile(arguments.out);
    if (session.state().savePathIsDefault()) {
        return kExitUsage;  // the refusal has been shown
    }
    const std::string packagePath = session.state().savePath();
    if (const std::optional<int> refused =
            checkPackagePath(arguments, packagePath, context, dialogs, err)) {
        return *refused;
    }

    // Before Ctrl-C means "package what is done": while the maker's list is still coming,
    // there is nothing done to package.
    session.setBrandWords(fetchBrandWordList(context.hosts));

    // A resumed run is the same run: its kind and every choice come from its journal, and an
    // option that says otherwise is a mistake, not a new choice.
    PackageKind packageKind = kind;
    if (arguments.resume) {
        const auto earlier =
            readRunJournal(runJournalPath(packageFile(session.state().savePath())));
        if (earlier) {
            if (const auto contradicted =
                    contradictedChoice(arguments, *wizard, earlier->choices)) {
                err << contradicted.value() << " 与生成到 " << arguments.out
                    << " 的未完成记录不符，它开始时的选项是："
                    << runChoicesSummary(earlier->choices)
                    << "。\n续传沿用开始时的选项；请去掉这个选项。\n";
                return kExitUsage;
            }
            packageKind = earlier->choices.kind;
        } else if (earlier.failure().kind == FailureKind::Missing) {
            std::lock_guard lock(outMutex);
            out << "没有生成到 " << arguments.out << " 的未完成记录：生成整个列表。\n"
                << std::flush;
        }
        // A journal that cannot be used, or one another run writes, is refused by the start.
    }
    if (const std::optional<int> refused =
            checkAppendKind(arguments, packagePath, packageKind, err)) {
        return *refused;
    }
    StopSignals signals;
    const StartResult started =
        session.startRun(arguments.resume ? RunStart::Resume : RunStart::Fresh);
    if (started == StartResult::UnfinishedRun) {
        err << "生成到 " << arguments.out << " 的上一次没有完成；已完成的宝贝记在 "
            << session.unfinishedRunJournal().string()
            << "。加 --resume 继续，或删除该文件重新生成全部。\n";
        return kExitNotStarted;
    }
    if (started == StartResult::PackageKept) {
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
    if (finishing && !finishing->summary.failed.empty()) {
        std::lock_guard lock(outMutex);
        out << "失败的宝贝：\n";
        for (const ItemFailure& failure : finishing->summary.failed) {
            out << "  " << failure.offerId << "  " << failure.reason << "\n";
        }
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
            out << "已追加到" << packageKindName(packageKind) << "数据包 " << finishing->packagePath
                << "，" << items;
        } else {
            out << "已写入" << packageKindName(packageKind) << "数据包 " << finishing->packagePath
                << "，" << items;
        }
        out << "；" << listFile << " 中还剩 " << list.rowCount() << " 行。\n";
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
