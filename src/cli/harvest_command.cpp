#include "cli/harvest_command.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

#include "cli/cli_context.h"
#include "cli/console_run_log.h"
#include "cli/list_file.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "harvest/taobao/brand_word_list.h"
#include "session/harvest_session.h"
#include "session/summary_text.h"
#include "shell/desktop_folder.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"
#include "text/strings.h"

namespace quobix::cli {
namespace {

constexpr const char* kRoundYuan = "元以下四舍五入";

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

// No window to open: messages go to standard error, the wizard takes the flags, and the
// login window is never asked for (the run starts with it ticked as shown once).
class ConsoleDialogs : public RunDialogs {
public:
    ConsoleDialogs(std::ostream& err, WizardPage page) : m_err(err), m_page(std::move(page)) {}

    void showMessage(const UserMessage& message) override {
        m_err << message.title << " " << message.text << "\n";
    }
    void openLoginWindow(const std::string&) override {}
    void openWizard(WizardState& wizard) override { wizard.confirm(m_page); }
    StopAnswer askStop(const UserMessage&) override { return StopAnswer::Yes; }

private:
    std::ostream& m_err;
    WizardPage m_page;
};

// The operator of a --price text and the number after it; std::nullopt when the text does
// not start with one of the four operators.
std::optional<std::pair<std::string, std::string>> priceParts(const std::string& price) {
    const std::string text = trim(price);
    for (const char* op : kPriceOperators) {
        if (startsWith(text, op)) {
            return std::pair{std::string(op),
                             trim(std::string_view(text).substr(std::string_view(op).size()))};
        }
    }
    return std::nullopt;
}

// The wizard's page as the flags fill it.
WizardPage wizardPageOf(const HarvestArguments& arguments) {
    WizardPage page = wizardDesignState();
    page.removeBrandWords = arguments.removeBrand;
    page.brandToOther = arguments.brandOther;
    page.hiddenSourceLink = arguments.hiddenLink;
    page.swapPictures1And3 = arguments.swapPictures;
    if (const auto parts = priceParts(arguments.price)) {
        page.operatorText = parts->first;
        page.numberText = parts->second;
        page.priceAdjustment = true;
    }
    page.roundingText = arguments.round == "yuan" ? kRoundYuan : "";
    return page;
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

// The lines of the rows that are left (failed, never reached, or without an ID) stay in the
// list file as they were, byte for byte; the harvested ones go.
Status writeListBack(const ItemListFileRead& read, const ItemList& list, const std::string& file) {
    const std::string bytes = remainingItemListFile(read, list.rows());
    if (bytes.size() == read.byteCount) {
        return Done{};  // nothing was taken out: the file stays untouched
    }
    return writeListFile(file, bytes);
}

}  // namespace

CLI::App* addHarvestCommand(CLI::App& app, HarvestArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "harvest",
        "harvest every row of an item list file into a package file with five workers; the Run "
        "log goes to standard output, the rows that failed go back to the list file. Ctrl-C "
        "stops the run and packages the items done so far.");
    command->add_option("--list", arguments.list, "the item list file, as 导出列表 writes it")
        ->required()
        ->option_text("FILE");
    command->add_option("--out", arguments.out, "the package file")
        ->required()
        ->option_text("PACKAGE");
    addPackageKindOption(*command, arguments.kind);
    addOptionsFolderOption(*command, arguments.optionsDir);
    command->add_flag("--remove-brand", arguments.removeBrand,
                      "brand and banned words out of the titles");
    command->add_flag("--brand-other", arguments.brandOther, "brand \"other/其他\"");
    command->add_flag("--hidden-link", arguments.hiddenLink,
                      "a hidden link back to the source offer");
    command->add_flag("--swap-pictures", arguments.swapPictures, "main pictures 1 and 3 swapped");
    command
        ->add_option(
            "--price", arguments.price,
            "price adjustment: an operator 加, 减, 乘 or 除 and a number, as in \"乘 1.2\"")
        ->check(CLI::Validator(
            [](std::string& text) {
                return priceParts(text) ? std::string()
                                        : "takes an operator 加, 减, 乘 or 除 and a number, as in "
                                          "\"乘 1.2\"; not \"" +
                                              text + "\"";
            },
            "OP NUMBER"))
        ->option_text("\"OP NUMBER\"");
    command->add_option("--round", arguments.round, "yuan: whole yuan; cent: two decimals")
        ->check(CLI::IsMember({"yuan", "cent"}))
        ->option_text("yuan|cent");
    command->add_flag("--description-pictures", arguments.descriptionPictures,
                      "the description pictures stored beside the package and the descriptions "
                      "pointed at them (over the settings file)");
    command->add_flag("--mobile-description", arguments.mobileDescription,
                      "the mobile description from the stored description pictures (over the "
                      "settings file)");
    command
        ->add_option("--links", arguments.links,
                     "links in descriptions kept, removed (their texts left), or all pointed at "
                     "ADDRESS (over the settings file)")
        ->check(CLI::Validator(
            [](std::string& text) {
                const bool replace =
                    startsWith(text, kReplacePrefix) && text.size() > kReplacePrefix.size();
                return text == "keep" || text == "remove" || replace
                           ? std::string()
                           : "takes \"keep\", \"remove\" or \"replace=ADDRESS\" (ADDRESS not "
                             "empty), not \"" +
                                 text + "\"";
            },
            "keep|remove|replace=ADDRESS"))
        ->option_text("keep|remove|replace=ADDRESS");
    command->add_flag("--resume", arguments.resume,
                      "go on with a run into --out that was cut short (killed, crashed): the "
                      "items in the journal beside the package (PACKAGE.journal) are not "
                      "harvested again and the package holds them with the rest");
    return command;
}

int runHarvestCommand(const HarvestArguments& arguments, std::ostream& out, std::ostream& err) {
    const WizardPage page = wizardPageOf(arguments);
    WizardState wizard;
    // A 商机助理 run shows no wizard but honours the options all the same.
    if (const auto refusal = wizard.confirm(page)) {
        err << refusal->text << "\n";
        return kExitUsage;
    }

    const std::string& listFile = arguments.list;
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

    ItemList list;
    list.append(listRead->itemRows());
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    ConsoleEvents events(out, outMutex);
    ConsoleDialogs dialogs(err, page);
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
        HarvestSessionSetup{list, options, wizard, log, events, dialogs, context.hosts,
                            desktopFolder(), SecurityCheckPolicy::FailItem, kind,
                            /*writeEmptyPackage=*/false, context.optionsDir, saveList});

    session.choosePackageFile(arguments.out);
    if (session.state().savePathIsDefault()) {
        return kExitUsage;  // the refusal has been shown
    }

    // Before Ctrl-C means "package what is done": while the maker's list is still coming,
    // there is nothing done to package.
    session.setBrandWords(fetchBrandWordList(context.hosts));

    // A resumed package keeps the kind it was started with.
    PackageKind packageKind = kind;
    if (arguments.resume) {
        const auto earlier = readRunJournal(session.unfinishedRunJournal());
        if (!earlier) {
            std::lock_guard lock(outMutex);
            out << "No unfinished run into " << arguments.out << ": harvesting the whole list.\n"
                << std::flush;
        } else if (!arguments.kind.empty() && earlier->kind != kind) {
            err << "The unfinished run into " << arguments.out << " makes a "
                << packageKindName(earlier->kind) << " package, not the --kind given.\n";
            return kExitUsage;
        } else {
            packageKind = earlier->kind;
        }
    }
    StopSignals signals;
    const StartResult started =
        session.startRun(arguments.resume ? RunStart::Resume : RunStart::Fresh);
    if (started == StartResult::UnfinishedRun) {
        err << "A run into " << arguments.out << " did not finish; its finished items are in "
            << session.unfinishedRunJournal().string()
            << ". Add --resume to go on with it, or remove that file to harvest everything "
               "again.\n";
        return kExitNotStarted;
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
                out << "Stopping: the items done so far go into the package.\n" << std::flush;
            }
            session.stop(StopMode::Package);
        }
    }

    // The finishing wrote the list file back (saveList) once the package was written.
    const auto finishing = session.lastFinishing();
    if (finishing && !finishing->failures.empty()) {
        std::lock_guard lock(outMutex);
        out << "Failed items:\n";
        for (const ItemFailure& failure : finishing->failures) {
            out << "  " << failure.offerId << "  " << failure.reason << "\n";
        }
    }
    if (!finishing || !finishing->written) {
        err << "No package was written" << (finishing ? ": " + finishing->error : std::string("."))
            << "\n";
        // With no item harvested the finishing leaves --out as it was.
        return finishing && finishing->summary.successes == 0 ? kExitNothingHarvested
                                                              : kExitWriteFailed;
    }
    {
        std::lock_guard lock(outMutex);
        out << "Wrote " << packageKindName(packageKind) << " package " << finishing->packagePath
            << " with " << finishing->summary.successes << " of " << finishing->summary.total
            << " items; " << list.rowCount() << " rows left in " << listFile << ".\n";
    }
    if (!finishing->stopReason.empty()) {
        // Written, but not the whole list: a file could not be written for lack of space.
        err << "The run stopped early: " << finishing->stopReason << "\n";
        return kExitWriteFailed;
    }
    // The journal stays beside the package: --resume writes both again.
    return listWritten ? kExitOk : kExitWriteFailed;
}

}  // namespace quobix::cli
