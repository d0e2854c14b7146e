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

// The rows of the list file; std::nullopt (with a message) when it is missing or holds a
// line that is not a row.
std::optional<std::vector<ItemRow>> readListFile(const std::string& file, std::ostream& err) {
    std::string bytes;
    if (!readFileContents(file, bytes)) {
        err << "Cannot read the list file " << file << " (missing, a folder, or not readable).\n";
        return std::nullopt;
    }
    // Line by line, so that the message can name the first line that is not a row.
    std::vector<ItemRow> rows;
    std::size_t lineNumber = 0;
    for (const std::string& line : split(bytes, "\n")) {
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;  // blank lines are no rows, but no damage either
        }
        ParsedItemList parsed = parseItemListFile(line);
        if (parsed.rows.size() != 1) {
            err << "The list file " << file << " is not an item list: line " << lineNumber
                << " is not \"name||ID||price||address\".\n";
            return std::nullopt;
        }
        rows.push_back(std::move(parsed.rows.front()));
    }
    if (rows.empty()) {
        err << "The list file " << file << " holds no rows.\n";
        return std::nullopt;
    }
    return rows;
}

// The rows that are left (failed or never reached) become the list file again.
bool writeListBack(const ItemList& list, const std::string& file, std::ostream& err) {
    if (list.empty()) {
        std::string reason;
        if (replaceFileContents(file, "", &reason)) {
            return true;
        }
        err << "Could not empty the list file " << file << ": " << reason << "\n";
        return false;
    }
    const ItemListFileResult result = exportItemList(list, file);
    if (!result.ok) {
        err << result.message.text << "\n";
    }
    return result.ok;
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
    const auto rows = readListFile(listFile, err);
    if (!rows) {
        return kExitNoInput;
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
    list.append(*rows);
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    ConsoleEvents events(out, outMutex);
    ConsoleDialogs dialogs(err, *page);
    HarvestSession session(HarvestSessionSetup{list, options, wizard, log, events, dialogs,
                                               context.hosts, desktopFolder(),
                                               SecurityCheckPolicy::FailItem, *kind,
                                               /*writeEmptyPackage=*/false, context.optionsDir});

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
    writeListBack(list, listFile, err);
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
