#include "session/harvest_session.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <span>
#include <system_error>
#include <utility>

#include "base/path_text.h"
#include "base/process_memory.h"
#include "catalogue/catalogue.h"
#include "collect/item_list.h"
#include "harvest/taobao/category_catalog.h"
#include "package/package_file.h"
#include "package/package_offers.h"
#include "package/package_paths.h"
#include "package/package_row.h"
#include "session/journalled_pictures.h"
#include "session/offer_catalogue.h"
#include "session/package_folder.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/wizard_options.h"
#include "store/picture_store.h"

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
        log.log(" 无法创建文件夹 " + utf8Of(folder) + "：" + error.message());
    }
}

// Every finished item written into the journal as its stored row, and its offer into the
// catalogue; the first journal write that fails is logged, and the run goes on with its
// items in memory only.
std::function<bool(const RunItem&, const ItemRecord&, std::string_view)> itemJournaller(
    PackageKind kind, std::shared_ptr<RunJournal> journal, std::shared_ptr<JournalPlaces> places,
    std::shared_ptr<CopyRecorder> copies, RunLog& log) {
    auto failed = std::make_shared<std::atomic<bool>>(false);
    return [kind, journal = std::move(journal), places = std::move(places),
            copies = std::move(copies), failed,
            &log](const RunItem& item, const ItemRecord& record, std::string_view page) {
        // Journalled, the record is read back from there at the finishing.
        const Result<JournalPlace> place = journal->append(item.offerId, storedRow(record, kind));
        if (place) {
            places->set(item.listRow, *place);
        } else if (!failed->exchange(true)) {
            log.log(" 续传记录写不进去，此后完成的宝贝只留在内存中：" + utf8Of(journal->file()));
        }
        copies->record(item.offerId, page);
        return place.ok();
    };
}

// Takes the rows whose offers the catalogue holds a copy of out of the run (they stay in the
// list); how many.
std::size_t leaveOutCopied(JournalledRows& rows, const ItemList& list, Catalogue* catalogue) {
    if (catalogue == nullptr) {
        return 0;
    }
    const auto copied = [&](std::size_t row) {
        return catalogue->lastCopy(list.cell(row, ItemColumn::Id)).has_value();
    };
    const auto kept = std::remove_if(rows.pending.begin(), rows.pending.end(), copied);
    const auto skipped = static_cast<std::size_t>(rows.pending.end() - kept);
    rows.pending.erase(kept, rows.pending.end());
    return skipped;
}

}  // namespace

UserMessage unfinishedRunQuestion(const std::string& packageName, std::size_t finishedItems) {
    return {"上次生成数据包未完成：" + packageName + "，已完成 " + std::to_string(finishedItems) +
                " 个宝贝。\r\n点<继续>接着生成，已完成的宝贝不再下载；\r\n点<放弃>删除这次的"
                "记录，以后重新下载全部宝贝。",
            kResumeQuestionTitle};
}

std::string duplicateRowLog(const std::string& offerId, std::size_t row, std::size_t firstRow) {
    return " 第 " + std::to_string(row + 1) + " 行的宝贝 " + offerId + " 与第 " +
           std::to_string(firstRow + 1) + " 行重复，只下载一次。";
}

std::string picturesMissingLog(const std::string& offerId, std::size_t row) {
    return " 第 " + std::to_string(row + 1) + " 行的宝贝 " + offerId +
           " 已完成，但它的图片文件不全，重新下载。";
}

std::string inPackageRowLog(const std::string& offerId, std::size_t row) {
    return " 第 " + std::to_string(row + 1) + " 行的宝贝 " + offerId + " 已在数据包中，不再加入。";
}

UserMessage unusableJournalMessage(const Failure& failure) {
    return {"续传记录无法使用，没有开始生成数据包：\r\n" + failure.message +
                "\r\n请检查这个文件；删除它后，它记录的宝贝会重新下载。",
            kMessageHintTitle, true};
}

UserMessage unusablePackageFolderMessage(const std::filesystem::path& folder,
                                         const Failure& failure) {
    return {"数据包文件夹 " + utf8Of(folder) + " " + packageFolderProblem(folder, failure) +
                "，没有开始生成数据包。\r\n请换一个保存位置。",
            kMessageHintTitle, true};
}

UserMessage runInProgressMessage(const std::filesystem::path& journal) {
    return {"另一个采集正在生成这个数据包，没有开始：\r\n" + utf8Of(journal) +
                "\r\n请等它完成后再生成，或换一个保存位置。",
            kMessageHintTitle, true};
}

HarvestSession::HarvestSession(HarvestSessionSetup setup)
    : m_setup(std::move(setup)),
      m_catalogue(m_setup.optionsDir, [this](std::string_view line) { m_setup.log.log(line); }),
      m_wizard(m_setup.wizard),
      m_pipeline(standardPipeline()),
      m_run(std::make_unique<HarvestRun>(m_setup.log, m_runEvents)) {}

HarvestSession::~HarvestSession() = default;

void HarvestSession::choosePackageFile(const std::string& chosenFile) {
    std::string path = chosenFile;
    if (path.find('.') == std::string::npos) {
        path += kPackageFileExtension;
    }
    // The description pictures' file addresses are made from this path: a relative one (as
    // `--out` may give) would name "file:///out/..." wherever the package is imported.
    if (const std::filesystem::path chosen = pathOfUtf8(path);
        !path.empty() && !chosen.has_root_directory()) {
        std::error_code error;
        const std::filesystem::path whole = std::filesystem::absolute(chosen, error);
        if (!error) {
            path = utf8Of(whole.lexically_normal());
        }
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
    const std::filesystem::path journal = runJournalPath(pathOfUtf8(m_state.savePath()));
    return !runJournalInUse(journal) && readRunJournal(journal) ? journal : std::filesystem::path();
}

bool HarvestSession::discardUnfinishedRun() {
    const std::filesystem::path journal = unfinishedRunJournal();
    return journal.empty() || discardRunJournal(journal).ok();
}

std::filesystem::path HarvestSession::unfinishedDefaultRun() const {
    for (const std::filesystem::path& journal :
         runJournalsIn(defaultPackageFolder(m_setup.desktop))) {
        if (runJournalInUse(journal)) {
            continue;  // another run's, going on now
        }
        const Result<RunJournalContents> read = readRunJournal(journal);
        if (read) {
            return journal;
        }
        // Passed over, but not without a word: the seller may want what it holds.
        if (read.failure().kind != FailureKind::Missing) {
            m_setup.log.log(kPassedOverJournalLogPrefix + read.failure().message);
        }
    }
    return {};
}

StartResult HarvestSession::startRun(RunStart how) {
    if (m_run->running()) {
        return StartResult::AlreadyRunning;
    }
    // A journal taken for a resume that then did not start is let go of (it stays).
    const StartResult result = startRunSteps(how);
    if (result != StartResult::Started) {
        m_resumed = {};
    }
    return result;
}

StartResult HarvestSession::startRunSteps(RunStart how) {
    std::optional<EarlierRun> earlier;
    if (const std::optional<StartResult> refused = checkUnfinishedRunAndList(how, earlier)) {
        return *refused;
    }
    preparePackagePath();
    askForLoginOnce();
    if (const std::optional<StartResult> refused = takeRunRows()) {
        return *refused;
    }
    // A resumed run is the same run: the rows still to come are made with the choices its
    // first part was made with, and the wizard is not asked again. Its rows must all be of
    // the package's own kind.
    RunChoices choices;
    if (earlier) {
        choices = earlier->choices;
    } else {
        choices.kind = m_setup.packageKind.value_or(m_setup.options.packageKind());
    }
    if (const std::optional<StartResult> refused = choosePackageWrite(choices.kind, earlier)) {
        return *refused;
    }
    if (!earlier) {
        if (choices.kind == PackageKind::Taobao && !confirmWizard()) {
            return StartResult::WizardCancelled;
        }
        choices.wizard = wizardOptions();
        choices.options = rowOptionsOf(m_setup.options.snapshot());
    }
    // The picture folder is made by the first picture stored in it: a run without pictures
    // leaves no empty folder beside its package.
    return startWorkers(choices, earlier.has_value());
}

std::optional<StartResult> HarvestSession::checkUnfinishedRunAndList(
    RunStart how, std::optional<EarlierRun>& earlier) {
    // Only a package path the user chose can have a journal beside it: a default path is
    // new at every start.
    if (!m_state.savePathIsDefault()) {
        if (const std::optional<StartResult> refused = checkJournal(how, earlier)) {
            return refused;
        }
    } else if (how == RunStart::Resume) {
        if (const std::optional<StartResult> refused = acceptResume(nullptr, false)) {
            return refused;
        }
    }
    // A resume packages only the items the list still holds.
    if (m_setup.list.empty()) {
        m_setup.dialogs.showMessage({kMessageEmptyList, kMessageHintTitle});
        return StartResult::EmptyList;
    }
    return std::nullopt;
}

std::optional<StartResult> HarvestSession::checkJournal(RunStart how,
                                                        std::optional<EarlierRun>& earlier) {
    const std::filesystem::path journal = runJournalPath(pathOfUtf8(m_state.savePath()));
    if (runJournalInUse(journal)) {
        m_setup.dialogs.showMessage(runInProgressMessage(journal));
        return StartResult::RunInProgress;
    }
    if (how == RunStart::Fresh) {
        const Result<RunJournalContents> read = readRunJournal(journal);
        if (!read && read.failure().kind == FailureKind::Missing) {
            return std::nullopt;
        }
        if (!read) {
            // Never passed over: without a usable journal the run would go unprotected, and
            // a resume would harvest again what the file may still hold.
            m_setup.dialogs.showMessage(unusableJournalMessage(read.failure()));
            return StartResult::UnusableJournal;
        }
        return StartResult::UnfinishedRun;
    }
    // A resume takes the journal here, locked, and reads it this once: the run goes on with
    // exactly the choices and rows that were checked.
    m_resumed = {};
    Result<std::unique_ptr<RunJournal>> reopened = RunJournal::reopen(journal, m_resumed.contents);
    if (!reopened && reopened.failure().kind == FailureKind::Missing) {
        return acceptResume(nullptr, false);
    }
    if (!reopened) {
        m_setup.dialogs.showMessage(unusableJournalMessage(reopened.failure()));
        return StartResult::UnusableJournal;
    }
    if (!*reopened) {
        m_setup.dialogs.showMessage(runInProgressMessage(journal));
        return StartResult::RunInProgress;
    }
    m_resumed.journal = std::move(reopened).value();
    if (const std::optional<StartResult> refused = acceptResume(
            &m_resumed.contents.choices, m_resumed.contents.packageWriting.has_value())) {
        m_resumed = {};
        return refused;
    }
    earlier = EarlierRun{m_resumed.contents.choices, m_resumed.contents.packageWriting};
    return std::nullopt;
}

std::optional<StartResult> HarvestSession::acceptResume(const RunChoices* earlier,
                                                        bool packageIsTheRunsOwn) {
    if (m_setup.resumeCheck && !m_setup.resumeCheck(earlier, packageIsTheRunsOwn)) {
        return StartResult::ResumeRefused;
    }
    return std::nullopt;
}

void HarvestSession::preparePackagePath() {
    // An empty box (a refused "更改") is treated like the default text: writing the package
    // to no file at all would lose the run.
    if (m_state.savePathIsDefault()) {
        createFolder(defaultPackageFolder(m_setup.desktop), m_setup.log);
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

std::optional<StartResult> HarvestSession::choosePackageWrite(
    PackageKind kind, const std::optional<EarlierRun>& earlier) {
    m_packageWrite = PackageWrite::Replace;
    m_earlierPackagePart.reset();
    m_packageOffers.clear();
    const std::string path = m_state.savePath();
    if (earlier && earlier->packageWriting) {
        Result<std::optional<std::string>> part =
            earlierPackagePart(path, *earlier->packageWriting, kind);
        if (!part) {
            m_setup.dialogs.showMessage(unusableJournalMessage(part.failure()));
            return StartResult::UnusableJournal;
        }
        m_earlierPackagePart = std::move(part).value();
        if (m_earlierPackagePart) {
            m_packageOffers = packageOfferIds(*m_earlierPackagePart);
        }
        return std::nullopt;
    }
    const Result<PackageKind> existing = packageFileKind(path);
    if (!existing && existing.failure().kind == FailureKind::Missing) {
        return std::nullopt;
    }
    const std::string file = std::string(path);
    const bool sameKind = existing && *existing == kind;
    switch (m_setup.dialogs.askExistingPackage(
        {std::string(kMessagePackageExists) + file, kMessageHintTitle},
        sameKind ? ExistingPackageAnswer::Append : ExistingPackageAnswer::Cancel)) {
        case ExistingPackageAnswer::Overwrite:
            return std::nullopt;
        case ExistingPackageAnswer::Cancel:
            return StartResult::PackageKept;
        case ExistingPackageAnswer::Append:
            break;
    }
    if (!sameKind) {
        m_setup.dialogs.refuseAppend(file, kind);
        return StartResult::PackageKept;
    }
    m_packageWrite = PackageWrite::Append;
    if (const Result<std::string> bytes = readPackageFile(path)) {
        m_packageOffers = packageOfferIds(*bytes);
    }
    return std::nullopt;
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
    std::optional<WizardOptions> answer = m_setup.dialogs.openWizard(wizardOptions());
    if (!answer) {
        return false;
    }
    setWizardOptions(*answer);
    return true;
}

WizardOptions HarvestSession::wizardOptions() const {
    std::lock_guard lock(m_mutex);
    return m_wizard;
}

void HarvestSession::setWizardOptions(const WizardOptions& options) {
    std::lock_guard lock(m_mutex);
    m_wizard = options;
}

StartResult HarvestSession::startWorkers(const RunChoices& choices, bool resume) {
    std::shared_ptr<RunJournal> journal;
    RunJournalContents resumed;
    if (resume) {
        journal = std::move(m_resumed.journal);
        resumed = std::move(m_resumed.contents);
        m_resumed = {};
    } else {
        Result<std::unique_ptr<RunJournal>> created = createJournal(choices);
        if (!created) {
            // A fresh run's journal is the first file made beside the package: when it
            // cannot be made, the folder is what is wrong.
            m_setup.dialogs.showMessage(unusablePackageFolderMessage(
                pathOfUtf8(m_state.savePath()).parent_path(), created.failure()));
            return StartResult::UnusableJournal;
        }
        journal = std::move(created).value();
    }
    if (!journal) {
        m_setup.dialogs.showMessage(
            runInProgressMessage(runJournalPath(pathOfUtf8(m_state.savePath()))));
        return StartResult::RunInProgress;
    }
    ItemList& list = m_setup.list;
    // The selection shows this run's progress from here on; what was selected before means
    // nothing to the run (it tracks the rows it harvested itself).
    list.setSelection({});
    // The rows are copied while the list is locked, so their indexes stay valid for the
    // whole run. Rows whose items the journal holds are done already.
    list.setLocked(true);
    const std::string pictureFolder = m_state.packageTexts().pictureFolderPath();
    JournalledRows rows =
        splitJournalledRows(list.rows(), resume ? std::optional(std::move(resumed)) : std::nullopt,
                            choices.kind, m_packageOffers, [&](const ItemRecord& item) {
                                return storedPicturesWhole(item, choices.kind, pictureFolder);
                            });
    for (const std::size_t row : rows.picturesMissing) {
        m_setup.log.log(picturesMissingLog(list.row(row).id, row));
    }
    for (const std::size_t row : rows.inPackage) {
        m_setup.log.log(inPackageRowLog(list.row(row).id, row));
    }
    for (const auto& [row, first] : rows.duplicates) {
        list.setState(row, ItemState::Duplicate);
        m_setup.log.log(duplicateRowLog(list.row(row).id, row, first));
    }
    if (resume) {
        m_setup.log.log(kResumeLogPrefix + std::to_string(rows.done.size()));
        m_setup.log.log(kResumeChoicesLogPrefix + runChoicesSummary(choices));
    }
    {
        std::lock_guard lock(m_dropMutex);
        m_dropJournal = false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_runEnded = false;
    }
    if (!m_run->start(runSetup(choices, std::move(rows), std::move(journal)))) {
        list.setLocked(false);
        std::lock_guard lock(m_mutex);
        m_runEnded = true;
        return StartResult::AlreadyRunning;
    }
    return StartResult::Started;
}

RunChoices HarvestSession::nextRunChoices() const {
    RunChoices choices;
    choices.kind = m_setup.packageKind.value_or(m_setup.options.packageKind());
    choices.wizard = wizardOptions();
    choices.options = rowOptionsOf(m_setup.options.snapshot());
    return choices;
}

RunInputs HarvestSession::itemInputs() const {
    return itemInputs(nextRunChoices());
}

RunInputs HarvestSession::itemInputs(const RunChoices& choices) const {
    RunInputs inputs = runInputs(choices, m_setup.options);
    inputs.pictureFolder.clear();
    return inputs;
}

RunInputs HarvestSession::runInputs(const RunChoices& choices, const Options& runOptions) const {
    RunInputs inputs;
    inputs.kind = choices.kind;
    inputs.hosts = m_setup.hosts;
    inputs.wizard = choices.wizard;
    inputs.options = &runOptions;
    inputs.pictureFolder = m_state.packageTexts().pictureFolderPath();
    inputs.optionsDir = m_setup.optionsDir;
    if (const int megabytes = runOptions.snapshot().pictureStoreMegabytes;
        megabytes > 0 && !m_setup.optionsDir.empty()) {
        inputs.pictureStore =
            std::make_shared<PictureStore>(m_setup.optionsDir / kPictureStoreFolderName,
                                           static_cast<std::uintmax_t>(megabytes) * 1024 * 1024);
    }
    if (choices.kind == PackageKind::Taobao) {
        inputs.categories = std::make_shared<CategoryCatalog>(
            PropertyListSources{m_setup.hosts, m_setup.optionsDir});
    }
    std::lock_guard lock(m_mutex);
    inputs.brandWords = m_brandWords;
    return inputs;
}

HarvestRunSetup HarvestSession::runSetup(const RunChoices& choices, JournalledRows rows,
                                         std::shared_ptr<RunJournal> journal) {
    ItemList& list = m_setup.list;
    const std::shared_ptr<Catalogue> catalogue = m_catalogue.get();
    const std::size_t skippedCopied =
        m_setup.options.snapshot().skipCopied ? leaveOutCopied(rows, list, catalogue.get()) : 0;
    HarvestRunSetup setup;
    setup.doneBefore = rows.done.size() + rows.unlisted.size();
    for (std::size_t index : rows.pending) {
        const ItemRow row = list.row(index);
        setup.items.push_back({row.id, row.name, index});
    }
    // The run's own options, fixed at its start: a change on the options tab acts on the
    // next run, never on half of this one.
    auto runOptions = std::make_shared<const Options>(
        withRowOptions(m_setup.options.snapshot(), choices.options));
    setup.inputs = runInputs(choices, *runOptions);
    {
        std::lock_guard lock(m_mutex);
        setup.pipeline = m_pipeline;
    }
    setup.securityCheck = m_setup.securityCheck;
    // The long-run options as they stand at the start hold for the whole run.
    const OptionsSnapshot options = m_setup.options.snapshot();
    setup.checkWait = options.checkWaitSeconds * m_setup.checkWaitSecond;
    setup.pacer =
        marketplacePacer(std::chrono::milliseconds(options.paceMilliseconds), m_setup.hosts);
    setup.incompleteToPackage = options.incompleteToPackage;
    setup.keptPages = pathOfUtf8(options.keepPagesFolder);
    std::error_code ignored;
    auto copies = std::make_shared<CopyRecorder>(
        catalogue, utf8Of(std::filesystem::absolute(pathOfUtf8(m_state.savePath()), ignored)),
        choices.kind, [this](std::string_view line) { m_setup.log.log(line); });
    auto places = std::make_shared<JournalPlaces>(list.rowCount());
    setup.rowAdded = itemJournaller(choices.kind, journal, places, std::move(copies), m_setup.log);
    setup.markDone = [&list, pending = rows.pending](std::size_t row) {
        list.setSelected(pending[row], true);
    };
    // Incomplete items were kept out, or not, by the run as they finished (and by the run
    // that wrote the journal): the finishing writes every item it is given.
    PackageChoices package = packageChoicesOf(choices);
    package.write = m_packageWrite;
    package.earlierPart = m_earlierPackagePart;
    setup.finish = [this, journal, places = std::move(places), rows = std::move(rows), package,
                    skippedCopied](FinishRequest& request) {
        const std::vector<PackageItem> items = addJournalledRows(rows, request, *places);
        const FinishingContext context{.session = m_state,
                                       .list = m_setup.list,
                                       .log = m_setup.log,
                                       .events = m_setup.events,
                                       .package = package,
                                       .journal = journal.get(),
                                       .saveList = m_setup.saveList,
                                       .skippedCopied = skippedCopied,
                                       .duplicateRows = rows.duplicates.size(),
                                       .alreadyInPackage = rows.inPackage.size()};
        FinishingResult result = finishPackage(request, context, items);
        std::lock_guard lock(m_mutex);
        m_lastFinishing = std::move(result);
    };
    // The options live until the run's workers are gone (the next start or the session's end).
    setup.ended = [this, journal = std::move(journal), runOptions] { endRun(journal.get()); };
    return setup;
}

void HarvestSession::endRun(RunJournal* journal) {
    // The run's pages and pictures are gone: the program that goes on holds no more for them.
    releaseFreedMemory();
    m_setup.list.setLocked(false);
    {
        std::lock_guard lock(m_mutex);
        m_runEnded = true;
        if (m_openStopQuestion) {
            m_openStopQuestion->withdraw();
        }
    }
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

Result<std::unique_ptr<RunJournal>> HarvestSession::createJournal(const RunChoices& choices) {
    const std::filesystem::path file = runJournalPath(pathOfUtf8(m_state.savePath()));
    std::error_code ignored;  // a folder that cannot be made fails the creation below
    std::filesystem::create_directories(file.parent_path(), ignored);
    return RunJournal::create(file, choices);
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
    auto question = std::make_shared<StopQuestionWithdrawal>();
    {
        // A run that ended between the check above and here withdraws the question at once.
        std::lock_guard lock(m_mutex);
        if (m_runEnded) {
            question->withdraw();
        } else {
            m_openStopQuestion = question;
        }
    }
    // The workers go on while the question is open.
    const StopAnswer answer =
        m_setup.dialogs.askStop({kStopQuestionText, kStopQuestionTitle}, *question);
    {
        std::lock_guard lock(m_mutex);
        m_openStopQuestion.reset();
    }
    // A stop that finds nothing left to stop came after the run's normal end had begun.
    const bool acted =
        !question->withdrawn() &&
        (answer == StopAnswer::Cancel || (answer == StopAnswer::Yes && stop(StopMode::Package)) ||
         (answer == StopAnswer::No && stop(StopMode::Discard)));
    if (!acted) {
        m_setup.log.log(kStopQuestionWithdrawnLog);
        return StopAnswer::RunEnded;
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

std::shared_ptr<PreviewTicket> HarvestSession::startPreview(
    std::string offerId, std::function<void(OfferPreview)> done) {
    const RunChoices choices = nextRunChoices();
    // The finishing the next run's package gives its records, over the one record in memory.
    RecordFinishing finishing = [package = packageChoicesOf(choices)](ItemRecord& record) {
        finishRecords(std::span<ItemRecord>(&record, 1), package, {});
    };
    return m_previewer.start(std::move(offerId), itemInputs(choices), std::move(finishing),
                             std::move(done));
}

std::unique_ptr<Harvests> openHarvests(HarvestSessionSetup setup) {
    return std::make_unique<HarvestSession>(std::move(setup));
}

std::optional<FinishingResult> HarvestSession::lastFinishing() const {
    std::lock_guard lock(m_mutex);
    return m_lastFinishing;
}

}  // namespace quobix
