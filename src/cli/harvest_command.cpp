#include "cli/harvest_command.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "harvest/brand_word_list.h"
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

// Set by the signal handler, read by the main thread: the handler does nothing else.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void onStopSignal(int) {
    g_stopSignal = 1;
}

// SIGINT and SIGTERM stop the run for as long as it goes; the previous handlers come back.
class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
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

    bool raised() const { return g_stopSignal != 0; }

private:
    struct sigaction m_previousInt {};
    struct sigaction m_previousTerm {};
};

// Every line the run writes, whole, on standard output; a terminal wants LF alone.
class ConsoleRunLog : public RunLog {
public:
    ConsoleRunLog(std::ostream& out, std::mutex& outMutex) : m_out(out), m_outMutex(outMutex) {}

protected:
    void appendLine(const std::string& line) override {
        std::string text = line;
        if (text.ends_with("\r\n")) {
            text.erase(text.size() - 2);
            text += '\n';
        }
        std::lock_guard lock(m_outMutex);
        m_out << text << std::flush;
    }

private:
    std::ostream& m_out;
    std::mutex& m_outMutex;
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

// The wizard's page as the flags fill it; std::nullopt (with a message) on a bad flag.
std::optional<WizardPage> wizardPageOf(const Arguments& arguments, std::ostream& err) {
    WizardPage page = wizardDesignState();
    page.removeBrandWords = arguments.flag("remove-brand");
    page.brandToOther = arguments.flag("brand-other");
    page.hiddenSourceLink = arguments.flag("hidden-link");
    page.swapPictures1And3 = arguments.flag("swap-pictures");
    if (const auto price = arguments.value("price")) {
        const std::string text = trim(*price);
        bool known = false;
        for (const char* op : kPriceOperators) {
            if (startsWith(text, op)) {
                page.operatorText = op;
                page.numberText = trim(std::string_view(text).substr(std::string_view(op).size()));
                known = true;
                break;
            }
        }
        if (!known) {
            err << "--price takes an operator 加, 减, 乘 or 除 and a number, as in \"乘 1.2\"; not "
                   "\""
                << *price << "\"\n";
            return std::nullopt;
        }
        page.priceAdjustment = true;
    }
    if (const auto round = arguments.value("round")) {
        if (*round == "yuan") {
            page.roundingText = kRoundYuan;
        } else if (*round == "cent" || round->empty()) {
            page.roundingText.clear();
        } else {
            err << "--round takes \"yuan\" (whole yuan) or \"cent\" (two decimals), not \""
                << *round << "\"\n";
            return std::nullopt;
        }
    }
    return page;
}

// --links as a Hyperlink mode and, for "replace=ADDRESS", the Replacement link;
// std::nullopt (with a message) on anything else.
std::optional<std::pair<HyperlinkMode, std::string>> linkModeOf(const std::string& text,
                                                                std::ostream& err) {
    constexpr std::string_view kReplacePrefix = "replace=";
    if (text == "keep") {
        return std::pair{HyperlinkMode::Keep, std::string()};
    }
    if (text == "remove") {
        return std::pair{HyperlinkMode::Remove, std::string()};
    }
    if (startsWith(text, kReplacePrefix) && text.size() > kReplacePrefix.size()) {
        return std::pair{HyperlinkMode::Replace, text.substr(kReplacePrefix.size())};
    }
    err << "--links takes \"keep\", \"remove\" or \"replace=ADDRESS\" (ADDRESS not empty), not "
           "\""
        << text << "\"\n";
    return std::nullopt;
}

// The list file as read; std::nullopt (with a message and the exit code) when it is
// missing, too large, holds more rows than one run takes, or a line that is not a row.
std::optional<ItemListFileRead> readListFile(const std::string& file, std::ostream& err,
                                             int& exitCode) {
    exitCode = kExitNoInput;
    ItemListFileRead read = readItemListFile(file, kMaxRunItems);
    switch (read.status) {
        case ItemListFileRead::Status::Read:
            break;
        case ItemListFileRead::Status::Unreadable:
            err << "Cannot read the list file " << file
                << " (missing, a folder, or not readable).\n";
            return std::nullopt;
        case ItemListFileRead::Status::TooLarge:
            err << "The list file " << file << " is larger than " << (kMaxItemListFileBytes >> 20)
                << " MiB: not an item list.\n";
            return std::nullopt;
        case ItemListFileRead::Status::TooManyRows:
            err << "The list file " << file << " holds more than " << kMaxRunItems
                << " rows; one run takes at most " << kMaxRunItems
                << ". Split it into several lists.\n";
            exitCode = kExitNotStarted;
            return std::nullopt;
    }
    if (read.firstBadLine != 0) {
        err << "The list file " << file << " is not an item list: line " << read.firstBadLine
            << " is not \"name||ID||price||address\".\n";
        return std::nullopt;
    }
    if (read.rows == 0) {
        err << "The list file " << file << " holds no rows.\n";
        return std::nullopt;
    }
    return read;
}

// The lines of the rows that are left (failed, never reached, or without an ID) stay in the
// list file as they were, byte for byte; the harvested ones go.
bool writeListBack(const ItemListFileRead& read, const ItemList& list, const std::string& file,
                   std::ostream& err) {
    const std::string bytes = remainingItemListFile(read, list.rows());
    if (bytes.size() == read.byteCount) {
        return true;  // nothing was taken out: the file stays untouched
    }
    std::string reason;
    if (replaceFileContents(file, bytes, &reason)) {
        return true;
    }
    err << "Could not write the rows left back to the list file " << file << ": " << reason << "\n";
    return false;
}

}  // namespace

int runHarvestCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
    const Arguments arguments(
        words, {"list", "out", "kind", "options", "price", "round", "links"},
        {"remove-brand", "brand-other", "hidden-link", "swap-pictures", "mobile-description"});
    if (!arguments.ok() || !arguments.positional().empty() || !arguments.value("list") ||
        !arguments.value("out")) {
        if (!arguments.ok()) {
            err << arguments.error() << "\n";
        } else if (!arguments.positional().empty()) {
            err << "unexpected \"" << arguments.positional().front() << "\"\n";
        } else {
            err << "--list and --out are both needed\n";
        }
        err << kHarvestUsage;
        return kExitUsage;
    }
    const std::optional<WizardPage> page = wizardPageOf(arguments, err);
    if (!page) {
        return kExitUsage;
    }
    std::optional<std::pair<HyperlinkMode, std::string>> links;
    if (const auto text = arguments.value("links")) {
        links = linkModeOf(*text, err);
        if (!links) {
            return kExitUsage;
        }
    }
    WizardState wizard;
    // A 商机助理 run shows no wizard but honours the options all the same.
    if (const auto refusal = wizard.confirm(*page)) {
        err << refusal->text << "\n";
        return kExitUsage;
    }

    const std::string listFile = *arguments.value("list");
    int listExit = kExitOk;
    const auto listRead = readListFile(listFile, err, listExit);
    if (!listRead) {
        return listExit;
    }

    CliContext context(arguments, out, err);
    const auto kind = packageKindOf(arguments, context);
    if (!kind) {
        return kExitUsage;
    }
    Options options;
    options.load(context.settings);
    // The command line uses the cookies it has; it opens no login window.
    options.setLoginWindowOnce(true);
    // The description flags override the settings file for this run only.
    if (arguments.flag("mobile-description")) {
        options.setMakeMobileDescription(true);
    }
    if (links) {
        options.setHyperlinkMode(links->first);
        if (links->first == HyperlinkMode::Replace) {
            options.setReplacementLink(links->second);
        }
    }

    ItemList list;
    list.append(listRead->itemRows());
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    ConsoleEvents events(out, outMutex);
    ConsoleDialogs dialogs(err, *page);
    HarvestSession session(HarvestSessionSetup{list, options, wizard, log, events, dialogs,
                                               context.hosts, desktopFolder(),
                                               SecurityCheckPolicy::FailItem, *kind,
                                               /*writeEmptyPackage=*/false});

    session.choosePackageFile(*arguments.value("out"));
    if (session.state().savePathIsDefault()) {
        return kExitUsage;  // the refusal has been shown
    }

    // Before Ctrl-C means "package what is done": while the maker's list is still coming,
    // there is nothing done to package.
    session.setBrandWords(fetchBrandWordList(context.hosts));

    StopSignals signals;
    const StartResult started = session.startRun();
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

    const auto finishing = session.lastFinishing();
    writeListBack(*listRead, list, listFile, err);
    if (!finishing || !finishing->written) {
        err << "No package was written" << (finishing ? ": " + finishing->error : std::string("."))
            << "\n";
        // With no item harvested the finishing leaves --out as it was.
        return finishing && finishing->summary.successes == 0 ? kExitNothingHarvested
                                                              : kExitWriteFailed;
    }
    {
        std::lock_guard lock(outMutex);
        out << "Wrote " << packageKindName(*kind) << " package " << finishing->packagePath
            << " with " << finishing->summary.successes << " of " << finishing->summary.total
            << " items; " << list.rowCount() << " rows left in " << listFile << ".\n";
    }
    return kExitOk;
}

}  // namespace quobix::cli
