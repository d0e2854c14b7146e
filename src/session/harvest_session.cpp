#include "session/harvest_session.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "collect/item_list.h"
#include "harvest/taobao/category_catalog.h"
#include "package/package_row.h"
#include "session/link_handling.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"

namespace quobix {
namespace {

// The folder could not be made: the run goes on (a package path elsewhere may still work),
// but the Run log says why pictures or the package may go missing.
void createFolder(const std::filesystem::path& folder, RunLog& log) {
    if (folder.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        log.log(" 无法创建文件夹 " + folder.string() + "：" + error.message());
    }
}

// Every package row into the journal; the first write that fails is logged, and the run
// goes on with its rows in memory only.
std::function<void(const RunItem&, const std::string&)> journalWriter(
    std::shared_ptr<RunJournal> journal, RunLog& log) {
    auto failed = std::make_shared<std::atomic<bool>>(false);
    return [journal = std::move(journal), failed, &log](const RunItem& item,
                                                        const std::string& row) {
        if (!journal->append(item.offerId, row) && !failed->exchange(true)) {
            log.log(" 续传记录写不进去，此后完成的宝贝只留在内存中：" + journal->file().string());
        }
    };
}

// The Hyperlink mode and the Replacement link count as they stand at the finishing; the
// hidden links are the run's, as the wizard left them at its start.
LinkHandling linkHandlingAtFinishing(const Options& options, RunLog& log, bool hiddenLinks) {
    return [&options, &log, hiddenLinks](std::string body) {
        const OptionsSnapshot now = options.snapshot();
        return applyLinkHandling(std::move(body),
                                 {now.hyperlinkMode, now.replacementLink, hiddenLinks},
                                 [&log](std::string_view message) { log.log(message); });
    };
}

}  // namespace

UserMessage unfinishedRunQuestion(const std::string& packageName, std::size_t finishedItems) {
    return {"上次生成数据包未完成：" + packageName + "，已完成 " + std::to_string(finishedItems) +
                " 个宝贝。\r\n点<继续>接着生成，已完成的宝贝不再下载；\r\n点<放弃>删除这次的"
                "记录，以后重新下载全部宝贝。",
            kResumeQuestionTitle};
}

HarvestSession::HarvestSession(HarvestSessionSetup setup)
    : m_setup(std::move(setup)),
      m_pipeline(standardPipeline()),
      m_run(std::make_unique<HarvestRun>(m_setup.log, m_runEvents)) {}

HarvestSession::~HarvestSession() = default;

void HarvestSession::choosePackageFile(const std::string& chosenFile) {
    std::string path = chosenFile;
    if (path.find('.') == std::string::npos) {
        path += kPackageFileExtension;
    }
    m_state.setSavePath(path);
    PackageTexts texts = quobix::derivePackageTexts(path);
    if (texts.pictureFolderName.empty()) {
        m_setup.dialogs.showMessage({kMessageCheckFileName, kMessageHintTitle});
        path.clear();
        m_state.setSavePath(path);
    }
    m_state.setPackageTexts(std::move(texts));
    m_setup.events.savePathChanged(path);
}

void HarvestSession::derivePackageTexts() {
    m_state.setPackageTexts(quobix::derivePackageTexts(m_state.savePath()));
}

std::filesystem::path HarvestSession::unfinishedRunJournal() const {
    if (m_state.savePathIsDefault()) {
        return {};
    }
    const std::filesystem::path journal = runJournalPath(packageFile(m_state.savePath()));
    return readRunJournal(journal) ? journal : std::filesystem::path();
}

bool HarvestSession::discardUnfinishedRun() {
    const std::filesystem::path journal = unfinishedRunJournal();
    return journal.empty() || discardRunJournal(journal).ok();
}

std::filesystem::path HarvestSession::unfinishedDefaultRun() const {
    for (const std::filesystem::path& journal :
         runJournalsIn(m_setup.desktop / std::string(kPackageFolderName))) {
        if (readRunJournal(journal)) {
            return journal;
        }
    }
    return {};
}

StartResult HarvestSession::startRun(RunStart how) {
    if (m_run->running()) {
        return StartResult::AlreadyRunning;
    }
    std::optional<RunJournalContents> earlier;
    if (const std::optional<StartResult> refused = checkUnfinishedRunAndList(how, earlier)) {
        return *refused;
    }
    preparePackagePath();
    askForLoginOnce();
    if (const std::optional<StartResult> refused = takeRunRows()) {
        return *refused;
    }
    // The rows of a resumed run must all be of the package's own kind.
    const PackageKind kind =
        earlier ? earlier->kind : m_setup.packageKind.value_or(m_setup.options.packageKind());
    if (kind == PackageKind::Taobao && !confirmWizard()) {
        return StartResult::WizardCancelled;
    }
    // The picture folder is made by the first picture stored in it: a run without pictures
    // leaves no empty folder beside its package.
    return startWorkers(kind, earlier);
}

std::optional<StartResult> HarvestSession::checkUnfinishedRunAndList(
    RunStart how, std::optional<RunJournalContents>& earlier) {
    // Only a package path the user chose can have a journal beside it: a default path is
    // new at every start.
    if (const std::filesystem::path journal = unfinishedRunJournal(); !journal.empty()) {
        if (how == RunStart::Fresh) {
            return StartResult::UnfinishedRun;
        }
        if (Result<RunJournalContents> read = readRunJournal(journal)) {
            earlier = std::move(read).value();
        }
    }
    // A resumed run whose every item is in the journal still has its package to write.
    if (m_setup.list.empty() && !(earlier && !earlier->entries.empty())) {
        m_setup.dialogs.showMessage({kMessageEmptyList, kMessageHintTitle});
        return StartResult::EmptyList;
    }
    return std::nullopt;
}

void HarvestSession::preparePackagePath() {
    // An empty box (a refused "更改") is treated like the default text: writing the package
    // to no file at all would lose the run.
    if (m_state.savePathIsDefault()) {
        createFolder(m_setup.desktop / std::string(kPackageFolderName), m_setup.log);
        const std::string path =
            defaultPackagePath(m_setup.desktop, m_setup.options.snapshot().packageKindSelection,
                               std::chrono::system_clock::now());
        m_state.setSavePath(path);
        m_setup.events.savePathChanged(path);
    }
    // Derived again at every start, so a path typed into the box by hand gets its own
    // picture folder too.
    derivePackageTexts();
}

void HarvestSession::askForLoginOnce() {
    if (m_setup.options.snapshot().loginWindowOnce) {
        return;
    }
    m_setup.dialogs.showMessage({kMessageLoginFirst, kMessageLoginFirstTitle});
    m_setup.options.setLoginWindowOnce(true);
    m_state.loginAddress().resetToLoginPage(m_setup.hosts);
    m_setup.dialogs.openLoginWindow(m_state.loginAddress().current(m_setup.hosts));
}

std::optional<StartResult> HarvestSession::takeRunRows() {
    ItemList& list = m_setup.list;
    // Counted before the rows without an ID go.
    if (list.rowCount() > kMaxRunItems) {
        m_setup.dialogs.showMessage({kMessageTooManyItems, kMessageHintTitle});
        return StartResult::TooManyItems;
    }
    list.removeRowsWithEmptyId();
    m_setup.log.log("  去除空ID宝贝【实际宝贝数量为" + std::to_string(list.rowCount()) +
                    "  个宝贝】");
    return std::nullopt;
}

bool HarvestSession::confirmWizard() {
    m_setup.dialogs.openWizard(m_setup.wizard);
    return !m_setup.wizard.takeCancelled();
}

StartResult HarvestSession::startWorkers(PackageKind kind,
                                         const std::optional<RunJournalContents>& earlier) {
    ItemList& list = m_setup.list;
    // The selection shows this run's progress from here on; what was selected before means
    // nothing to the run (it tracks the rows it harvested itself).
    list.setSelection({});
    // The rows are copied while the list is locked, so their indexes stay valid for the
    // whole run. Rows whose items the journal holds are done already.
    list.setLocked(true);
    JournalledRows rows = splitJournalledRows(list.rows(), earlier);
    if (earlier) {
        m_setup.log.log(kResumeLogPrefix + std::to_string(earlier->entries.size()));
    }
    std::shared_ptr<RunJournal> journal = openJournal(earlier.has_value(), kind);
    {
        std::lock_guard lock(m_dropMutex);
        m_dropJournal = false;
    }
    if (!m_run->start(runSetup(kind, std::move(rows), std::move(journal)))) {
        list.setLocked(false);
        return StartResult::AlreadyRunning;
    }
    return StartResult::Started;
}

RunInputs HarvestSession::runInputs(PackageKind kind) const {
    RunInputs inputs;
    inputs.kind = kind;
    inputs.hosts = m_setup.hosts;
    inputs.wizard = m_setup.wizard.options();
    inputs.options = &m_setup.options;
    inputs.pictureFolder = m_state.packageTexts().pictureFolderPath();
    inputs.optionsDir = m_setup.optionsDir;
    if (kind == PackageKind::Taobao) {
        inputs.categories = std::make_shared<CategoryCatalog>(
            PropertyListSources{m_setup.hosts, m_setup.optionsDir});
    }
    std::lock_guard lock(m_mutex);
    inputs.brandWords = m_brandWords;
    return inputs;
}

HarvestRunSetup HarvestSession::runSetup(PackageKind kind, JournalledRows rows,
                                         std::shared_ptr<RunJournal> journal) {
    ItemList& list = m_setup.list;
    HarvestRunSetup setup;
    for (std::size_t index : rows.pending) {
        const ItemRow row = list.row(index);
        setup.items.push_back({row.id, row.name});
    }
    setup.inputs = runInputs(kind);
    {
        std::lock_guard lock(m_mutex);
        setup.pipeline = m_pipeline;
    }
    setup.securityCheck = m_setup.securityCheck;
    setup.buildRow = [](const ItemRecord& item, PackageKind rowKind) {
        return buildRow(item, rowKind);
    };
    if (journal) {
        setup.rowAdded = journalWriter(journal, m_setup.log);
    }
    setup.markDone = [&list, pending = rows.pending](std::size_t row) {
        list.setSelected(pending[row], true);
    };
    setup.finish = [this, kind, journal, rows = std::move(rows),
                    linkHandling = linkHandlingAtFinishing(m_setup.options, m_setup.log,
                                                           setup.inputs.wizard.hiddenSourceLink)](
                       FinishRequest& request) {
        addJournalledRows(rows, request);
        FinishingContext context{m_state,
                                 m_setup.list,
                                 m_setup.log,
                                 m_setup.events,
                                 kind,
                                 linkHandling,
                                 m_setup.writeEmptyPackage,
                                 journal.get(),
                                 m_setup.saveList};
        FinishingResult result = finishPackage(request, context);
        std::lock_guard lock(m_mutex);
        m_lastFinishing = std::move(result);
    };
    setup.ended = [this, journal = std::move(journal)] { endRun(journal.get()); };
    return setup;
}

void HarvestSession::endRun(RunJournal* journal) {
    m_setup.list.setLocked(false);
    if (journal == nullptr) {
        return;
    }
    // Dropped with the run's rows; else it stays for a resume unless the finishing removed
    // it.
    std::lock_guard lock(m_dropMutex);
    if (m_dropJournal) {
        journal->remove();
    } else {
        journal->close();
    }
}

std::shared_ptr<RunJournal> HarvestSession::openJournal(bool resume, PackageKind kind) {
    const std::filesystem::path file = runJournalPath(packageFile(m_state.savePath()));
    const auto opened = [&]() -> Result<std::unique_ptr<RunJournal>> {
        if (resume) {
            return RunJournal::reopen(file);
        }
        if (std::error_code ec; std::filesystem::exists(file, ec)) {
            // Not a journal (else the start would have stopped for it): not ours to replace.
            return Failure{FailureKind::Invalid, file.string() + " is there and is not a journal"};
        }
        return RunJournal::create(file, kind);
    };
    Result<std::unique_ptr<RunJournal>> journal = opened();
    if (!journal) {
        m_setup.log.log(" 无法写续传记录，本次中断后不能接着生成：" + journal.failure().message);
        return nullptr;
    }
    return std::move(journal).value();
}

void HarvestSession::togglePause() {
    m_run->togglePause();
}

std::string HarvestSession::pauseCaption() const {
    return m_run->pauseCaption();
}

StopAnswer HarvestSession::stopClicked() {
    if (!m_run->running()) {
        return StopAnswer::Cancel;
    }
    // The workers go on while the question is open.
    const StopAnswer answer = m_setup.dialogs.askStop({kStopQuestionText, kStopQuestionTitle});
    if (answer == StopAnswer::Yes) {
        stop(StopMode::Package);
    } else if (answer == StopAnswer::No) {
        stop(StopMode::Discard);
    }
    return answer;
}

bool HarvestSession::stop(StopMode mode) {
    // Held across the stop: the last worker may end the run before stop() returns, and its
    // end must see whether the journal goes.
    std::lock_guard lock(m_dropMutex);
    m_dropJournal = mode == StopMode::Discard;
    if (!m_run->stop(mode)) {
        m_dropJournal = false;
        return false;
    }
    return true;
}

bool HarvestSession::running() const {
    return m_run->running();
}

bool HarvestSession::waitUntilIdle(std::chrono::milliseconds timeout) {
    return m_run->waitUntilIdle(timeout);
}

void HarvestSession::setBrandWords(std::vector<std::string> words) {
    std::lock_guard lock(m_mutex);
    m_brandWords = std::move(words);
}

void HarvestSession::setPipeline(ItemPipeline pipeline) {
    std::lock_guard lock(m_mutex);
    m_pipeline = std::move(pipeline);
}

std::optional<FinishingResult> HarvestSession::lastFinishing() const {
    std::lock_guard lock(m_mutex);
    return m_lastFinishing;
}

}  // namespace quobix
